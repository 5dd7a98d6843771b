// Saved games (".SAV"): the 1024-byte header with the save descriptor and the game set-up
// head, the game part (the world's records, three compressed blocks) and the map part.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/types.h"

class World;

constexpr uint32_t kSaveVersion = 210;          // written
constexpr uint32_t kSaveVersionOldest = 200;    // the oldest game part that is read
constexpr size_t kSaveHeaderSize = 1024;
constexpr size_t kSaveSetupOffset = 512;
constexpr size_t kGamePartHeaderSize = 2048;

// The most a saved game carries of what a running game makes more of as it runs, one bound
// for the writer and the reader: a save of a game that holds more fails and says why
// (savedGameSaveError), and a file that claims more is refused as damaged.
constexpr uint32_t kMostSavedLoans = 1u << 18;      // loans, the closed ones that stay listed among them
constexpr uint32_t kMostSavedCommands = 1u << 16;   // commands queued for later minutes
// Units: one for every two hexes of the map and 65,536 beyond (81,920 on the bundled map).
uint64_t mostSavedUnits(uint64_t mapHexes);

#pragma pack(push, 1)
// The first 128 bytes of a saved game; the world keeps a copy of the last one read or written.
struct SaveDescriptor {
    uint32_t size;               // 128
    uint32_t sessionValue;       // 0 in the file; set after a load and compared between peers
    uint32_t version;            // 210
    uint32_t zero12;
    uint8_t stamp[12];           // local time of the save
    uint8_t stamp2[12];
    uint8_t zero40[40];
    uint32_t gameOffset;         // 1024
    uint32_t zero84;
    uint32_t mapOffset;
    uint32_t extraOffset;        // the 16 extra region records; 0 when absent
    uint32_t programVersion[3];  // 6, 5, 2
    uint8_t reserved108[18];
    uint8_t zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(SaveDescriptor) == 128);
static_assert(offsetof(SaveDescriptor, gameOffset) == 80);
static_assert(offsetof(SaveDescriptor, mapOffset) == 88);
static_assert(offsetof(SaveDescriptor, programVersion) == 96);

// The checksums of a saved game's blocks, in the header's bytes 128..191 behind the
// descriptor. A file written before them has zeros there and loads unchecked; a reader
// that does not know them passes over them. Each is the CRC-32 of a block's bytes as they
// stand in the file.
constexpr size_t kSaveChecksumOffset = 128;
constexpr uint32_t kSaveChecksumMark = 0x31534B44;   // "DKS1"
#pragma pack(push, 1)
struct SaveChecksums {
    uint32_t mark;               // kSaveChecksumMark
    uint32_t size;               // 64
    uint32_t header;             // the 1024-byte header, these 64 bytes taken as zero
    uint32_t gameHead;           // the game part's 2048-byte head
    uint32_t blockA;             // the game part's three compressed blocks
    uint32_t blockB;
    uint32_t pool;
    uint32_t map;                // the map part
    uint32_t extra;              // the extra region records (0 when there are none)
    uint32_t reserved[7];        // 0
};
#pragma pack(pop)
static_assert(sizeof(SaveChecksums) == 64);
static_assert(offsetof(SaveChecksums, header) == 8);
static_assert(offsetof(SaveChecksums, gameHead) == 12);
static_assert(offsetof(SaveChecksums, map) == 28);
static_assert(offsetof(SaveChecksums, extra) == 32);
static_assert(kSaveChecksumOffset + sizeof(SaveChecksums) <= kSaveSetupOffset);

// The descriptor of the last saved game read or written.
SaveDescriptor& lastSaveDescriptor();

// Block B of the game part holds, after the world model's own records, the lists whose
// records belong to the simulation above it. Their owners register a writer and a reader
// for each kind at start-up.
enum SaveSection : int {
    kSaveNews = 0,               // 256 counts, then the 176-byte news records
    kSaveResearch,               // 256 counts, then the research entries
    kSaveNewsTemplates,          // the news templates that exist
    kSaveTreatyTables,           // regional treaty, world treaty and world vote tables
    kSaveScenarioEvents,         // the scheduled scenario events
    kSaveComputerPlayers,        // the computer players' own state (last of our closing records;
                                 // a file without it loads with fresh computer players)
    kSaveSectionCount
};

// A writer's or reader's block: big ones are kept whole on large pages, and resize(n) leaves
// the new bytes as they are (see plat::LargePageAllocator): give resize a value to fill with.
using SaveBytes = std::vector<uint8_t, plat::LargePageAllocator<uint8_t>>;

// Appends records to block B; texts and attached data go into the text pool.
class SaveOut {
public:
    void bytes(const void* data, size_t size);
    template <class T>
    void value(const T& v) { bytes(&v, sizeof v); }
    // The pool offset of a copy of the text (0 for none or an empty text).
    uint32_t text(const char* text);
    uint32_t data(const void* data, size_t size);   // raw bytes in the pool; 0 when size is 0

    SaveBytes block;
    SaveBytes pool = SaveBytes(1, 0);
};

// What the readers of one file may take out of its text pool together: every text and
// data block a writer puts in the pool has a place of its own there, so the records that
// refer to it take it about once. A file whose records all name one long text would
// otherwise make a copy of it per record.
struct SavePoolBudget {
    explicit SavePoolBudget(uint64_t bytes) : left(bytes) {}
    // Takes size bytes; false (and overdrawn set) when the budget does not hold them.
    bool take(uint64_t size);
    std::atomic<uint64_t> left;
    std::atomic<bool> overdrawn{false};
};

// Reads block B records in order; every read is checked against the block's end and
// every pool reference against the pool (and, with a budget, against what the file's
// readers may take from it). Once a read fails, every later one fails too.
class SaveIn {
public:
    SaveIn(const uint8_t* block, size_t blockSize, const uint8_t* pool, size_t poolSize,
           SavePoolBudget* budget = nullptr)
        : block_(block), blockSize_(blockSize), pool_(pool), poolSize_(poolSize), budget_(budget) {}
    bool bytes(void* out, size_t size);
    template <class T>
    bool value(T& v) { return bytes(&v, sizeof v); }
    // The next size bytes of the block, passed over; none (and a failed reader) when they
    // run past its end.
    const uint8_t* take(size_t size);
    // A count that must leave room for count x recordSize more bytes of the block.
    bool count(uint32_t& n, size_t recordSize);
    // The text at a pool offset ("" for 0); false when it does not end inside the pool.
    bool text(uint32_t offset, std::string& out);
    // size bytes at a pool offset; false when they run past the pool.
    const uint8_t* data(uint32_t offset, size_t size);
    bool ok() const { return ok_; }
    bool fail() { ok_ = false; return false; }
    size_t remaining() const { return blockSize_ - at_; }

private:
    const uint8_t* block_;
    size_t blockSize_;
    size_t at_ = 0;
    const uint8_t* pool_;
    size_t poolSize_;
    SavePoolBudget* budget_;
    bool ok_ = true;
};

// What a reader hands back: the change to make to the world once the whole file has been
// read and found good.
using SaveCommit = std::function<void(World&)>;
using SaveSectionWriter = void (*)(World& world, SaveOut& out);
// False refuses the file; on success the reader adds its change to `commits`.
using SaveSectionReader = bool (*)(SaveIn& in, std::vector<SaveCommit>& commits);
void registerSaveSection(SaveSection section, SaveSectionWriter writer, SaveSectionReader reader);

// Builds the game part of the world into `out`: the image a saved game holds after its
// header (saveMultiplayerGame builds it in place). E_FAIL on failure. The blocks are built in
// buffers kept between saves (under saveBufferLock()).
HRESULT saveGame(World& world, std::vector<uint8_t>& out);
// Frees the buffers the game-part and map writers keep between saves.
void releaseSaveBuffers();

// Writes the saved game <SaveGame Path>[Multiplayer\]<name>.SAV through a temporary file of
// its own. The name must be a plain file name of at most 99 bytes (kSaveNameMax). E_FAIL when it could not be written, with a log line
// and the reason kept for savedGameSaveError(): among them a game that holds more than the
// reader takes (more loans, units or queued commands than a saved game carries), which is
// not written, so that no save makes a file its own loader refuses.
HRESULT saveMultiplayerGame(World& world, const char* name);
// Why the last save on the calling thread failed (saveMultiplayerGame, saveGame), in words
// for the player ("it holds 262145 loans (closed ones among them), more than a saved game
// carries (262144)"); empty after a save that succeeded.
const std::string& savedGameSaveError();
// Why no game could be written into the saved-game folder (its network sub-folder with
// `network`), asked before a game is played that is to be saved: "the saved-game folder
// <path> cannot be written (<what the system said>)"; empty when one can.
std::string saveFolderProblem(bool network);
// What the last save on the calling thread that was written says of it, in words for the
// player: a network save written into a folder that another running copy of the game on this
// machine saves its network games into too (the two copies' saves for all go under one name,
// so the file holds the game of the copy that saved last); empty otherwise.
const std::string& savedGameSaveNote();
// This copy plays a network game (true) or no longer does (false): while it does, it marks
// the person's network save folder as one it saves into, so that copies of the game on one
// machine that share that folder know of each other when they save for all.
void markNetworkSaveFolder(bool inSession);

// Reads the saved game <folder><name>.SAV (the saved-game folder, its network sub-folder
// in a network session, when folder is empty) into the world. The whole file is read and
// checked first: a bad or unreadable file gives E_FAIL with a log line and leaves the
// world as it was.
HRESULT loadSavedGame(World& world, const char* name, const char* folder, int flags);
// Reads and checks the saved game <folder><name>.SAV as loadSavedGame does, without changing
// the world: S_OK when loadSavedGame would take it, else E_FAIL with why in
// savedGameLoadError(), so that a running game is ended only for a saved game that loads.
HRESULT checkSavedGame(const char* name, const char* folder);

// Why the last loadSavedGame failed, in one sentence with the file's path: no file, an
// empty file, a file cut short, or a damaged one (with what was wrong). Interface thread.
const std::string& savedGameLoadError();

// The log lines of what the last load that succeeded left out of its file (a raw-production
// block of a type that may have none), once: the game started from it writes them into the
// session log it opens after the load.
std::vector<std::string> takeSavedGameLoadNotes();

// Reads the whole saved game from a file image. The same checks and failure as above; `path`
// names the file in the log lines of what the reading left out.
HRESULT loadSavedGameImage(World& world, const uint8_t* image, size_t size, bool keepSetup, const char* path = nullptr);

// Reads the header, the game set-up head and the game part's header and regions of the
// saved game <name> in the saved-game folder (its network sub-folder during a network
// session) into the world, as a lobby does before the game starts. 0 or E_FAIL.
HRESULT loadMultiplayerSave(World& world, const char* name);

// Each region's edits in flight as the command queue can bear them: an edit in flight is a
// queued command of the region whose immediate run counted it and whose simulated run will
// count it down, so a region has no more of them than the queue holds of its commands. A
// count above that (a file written before the count was kept in step, the tutorials' game
// among them, or a session stopped with its queue dropped) would never come down, and the
// region would never get its simulated block copied again: it comes down to the commands,
// and at 0 the simulated block is copied over the immediate one, as the network resume
// does. A sound count is left as it stands, so a loaded game goes on exactly as the game it
// was saved from. The saved-game reader applies it to every game it loads.
void settleEditsInFlight(World& world);

// The saved-game folder path of a name: <SaveGame Path>[Multiplayer\]<name>.SAV.
std::string savedGamePath(const World& world, const char* name);
