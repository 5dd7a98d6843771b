// Files under the game folder: paths in the game's own form ("GRAPHICS\\CURSORS.PNG"),
// resolved with '\\' or '/' as separator and every name matched case-insensitively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The folder every relative game path is resolved under (the working directory at start).
// A copy is returned: another thread may set the folder meanwhile.
void setGameFolder(const std::filesystem::path& folder);
std::filesystem::path gameFolder();

// Resolves a game path to a real path. Each existing name is matched case-insensitively;
// names that do not exist yet keep their spelling (so files can be created). Absolute
// paths are taken as they stand. Returns nothing for an empty path or one whose ".."
// steps would leave the game folder.
std::optional<std::filesystem::path> resolvePath(std::string_view gamePath);

// True when the name is a plain file name: printable, no separator, not "." or "..",
// at most maxLength bytes. Names from files, peers or people that become part of a path
// must pass this.
bool isPlainFileName(std::string_view name, size_t maxLength = 128);

bool fileExists(std::string_view gamePath);
// Size of the file, or nothing when it cannot be seen.
std::optional<uint64_t> fileSize(std::string_view gamePath);

// Whole file into memory; nothing when it cannot be opened or read whole, or when it
// is larger than maxSize bytes (checked before anything is read).
std::optional<std::vector<uint8_t>> readFile(std::string_view gamePath, uint64_t maxSize = UINT64_MAX);

// A list of byte ranges written one after the other.
struct ConstBuffer {
    const void* data;
    size_t size;
};
// Writes the ranges to a temporary file of its own beside the target (named by the machine and
// the process, so that copies of the game replacing one file at once each write their own),
// flushes and renames it over the target. A failure at any step leaves the old file untouched
// and returns false, with what the system said in `why` when given ("Read-only file system").
// A range with a null pointer is skipped.
bool writeFileReplacing(std::string_view gamePath, const ConstBuffer* buffers, size_t count,
                        std::string* why = nullptr);
// The name of writeFileReplacing's temporary for the file named `fileName`, made by process
// `pid` of this machine as its `serial`-th: "<file>.tmp-<machine>-<pid>-<serial>", the machine
// as 16 lower-case hexadecimal digits that stand for the system whose processes this one sees
// (its boot and its process numbering: each container sharing a folder has its own).
std::string replacingTemporaryName(std::string_view fileName, int pid, uint32_t serial);
// Removes from a folder the temporaries of writeFileReplacing whose writer is known to be gone:
// files of exactly that form, made on this machine by a process that no longer runs (a writer
// killed while it wrote leaves its temporary behind). Everything else stays: the temporaries
// of running processes (this one's among them), those another machine sharing the folder
// writes, whose processes this one cannot see, those of the older form "<file>.tmp<pid>-<n>",
// which do not say where they were made, and every other name.
void removeDeadWritersTemporaries(std::string_view gameFolderPath);
bool makeFolder(std::string_view gamePath);   // creates missing parents too
// Whether files can be written into the folder: it is made (with its parents) when missing,
// and a file of this process's own is made in it and removed again. False with what the
// system said in `why` when given ("Read-only file system").
bool folderTakesFiles(std::string_view gamePath, std::string* why = nullptr);

// Names (not paths) of the entries in a folder matching a pattern with '*' and '?',
// compared case-insensitively, sorted by name. Folders are listed only when asked.
std::vector<std::string> listFolder(std::string_view gameFolderPath, std::string_view pattern,
                                    bool includeFolders = false);

// An open file for sequential writing (the session log, streamed writers).
class WriteFile {
public:
    WriteFile() = default;
    ~WriteFile();
    WriteFile(WriteFile&& other) noexcept;
    WriteFile& operator=(WriteFile&& other) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;

    // append: open or create and move to the end; else create anew, replacing.
    bool open(std::string_view gamePath, bool append);
    bool isOpen() const { return fd_ >= 0; }
    // Writes every byte (retrying partial writes); false when that fails.
    bool write(const void* data, size_t size);
    void close();
    // Why the last open or write failed, as the system says it ("Permission denied"); empty
    // when neither has failed since the file was opened.
    std::string errorText() const;

private:
    int fd_ = -1;
    int error_ = 0;
};

// A claim on a file's name among the programs that claim names this way (copies of the game
// on one machine, each choosing its session log): while one holds a file, another's claim on
// it fails. Taking it creates the file when it is missing and leaves what it holds; the claim
// lasts until release(), the holder's end or the program's.
class FileHold {
public:
    FileHold() = default;
    ~FileHold();
    FileHold(FileHold&& other) noexcept;
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // False when another program holds the file (heldElsewhere) or it cannot be opened
    // (errorText says why).
    bool take(std::string_view gamePath);
    void release();
    bool held() const { return fd_ >= 0; }
    bool heldElsewhere() const;
    std::string errorText() const;

private:
    int fd_ = -1;
    int error_ = 0;
};

// A mark that this program uses a folder, which every copy of the game on one machine that
// uses the same folder holds at once: while it holds one, othersHold() says whether another
// program (or another mark of this one) holds one on that folder too. The mark lasts until
// release(), the holder's end or the program's; on a file system that keeps no locks none
// is taken.
class FolderMark {
public:
    FolderMark() = default;
    ~FolderMark();
    FolderMark(const FolderMark&) = delete;
    FolderMark& operator=(const FolderMark&) = delete;

    // False when the folder cannot be opened or marked.
    bool take(std::string_view gamePath);
    void release();
    bool held() const { return fd_ >= 0; }
    bool othersHold() const;

private:
    int fd_ = -1;
};

} // namespace plat
