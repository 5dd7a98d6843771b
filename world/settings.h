// The machine settings: the record read from the settings store at start and written back at exit.
#pragma once
#include <cstdint>
#include <string>

namespace plat {
class SettingsStore;
}

// The key every machine setting lives under.
inline constexpr char kSettingsKey[] = "Software\\Ravelstone\\Dunmark QV";

// Bits of RegistrySettings::flags. Bit 0 says the key existed at the last read; the others
// hold the on/off settings named after their stored values.
namespace settings_flag {
inline constexpr uint32_t KeyExisted = 1u << 0;
inline constexpr uint32_t Nocutscene = 1u << 1;
inline constexpr uint32_t Nonumanim = 1u << 2;
inline constexpr uint32_t Noswoosh = 1u << 3;
inline constexpr uint32_t Nosoundinit = 1u << 4;         // start no sound at all
inline constexpr uint32_t Nomusicinit = 1u << 5;
inline constexpr uint32_t Nosndpribufinit = 1u << 6;     // leave the primary sound buffer alone
inline constexpr uint32_t DKBitshires = 1u << 7;         // interface pictures in 32-bit colour
inline constexpr uint32_t Tbitshires = 1u << 8;          // terrain pictures in 32-bit colour
inline constexpr uint32_t Ubitshires = 1u << 9;          // unit pictures in 32-bit colour
inline constexpr uint32_t Unitbitshires = 1u << 10;      // unit sheets in high resolution
inline constexpr uint32_t Loadingbitshires = 1u << 11;   // splash and loading pictures in 32-bit colour
inline constexpr uint32_t Maptilehires = 1u << 12;       // map tiles in high resolution
inline constexpr uint32_t Mapbasehires = 1u << 13;       // map base imagery in high resolution
inline constexpr uint32_t Backbufhires = 1u << 14;       // read as "Backbufhires", written as "Backbufvidmem"
inline constexpr uint32_t Minimapbasevidmem = 1u << 15;
inline constexpr uint32_t UseHWCursor = 1u << 16;        // system cursor instead of the device cursor
inline constexpr uint32_t UseVideofix = 1u << 17;        // sprite drawing work-around of the display
inline constexpr uint32_t UseAlwaysdraw = 1u << 18;
inline constexpr uint32_t OverrideSqTex = 1u << 19;      // allow textures that are not square
inline constexpr uint32_t OverrideCurThreadDef = 1u << 20;   // inverts the choice of the cursor thread
inline constexpr uint32_t SoundSimAllow = 1u << 21;      // several sounds at once
inline constexpr uint32_t SoundCLPriority = 1u << 22;    // sound buffer priority level
inline constexpr uint32_t UseMSS = 1u << 23;             // the full sound back end, else the plain one
inline constexpr uint32_t Nobackgroundsound = 1u << 24;
inline constexpr uint32_t UseWindowed = 1u << 25;        // windowed instead of full screen
inline constexpr uint32_t UseWindowedFull = 1u << 26;    // windowed at full screen size
inline constexpr uint32_t UseHWVertex = 1u << 27;        // hardware vertex processing
inline constexpr uint32_t MapeditNoAutoBackup = 1u << 28;   // no automatic backups in the map editor
} // namespace settings_flag

// The machine settings record (one global). Strings keep at most the length noted.
struct RegistrySettings {
    uint32_t flags = 0;
    uint32_t gamerezX = 0;          // display width
    uint32_t gamerezY = 0;          // display height
    uint32_t gamerezBpp = 0;        // colour depth
    uint32_t gameAdapterNum = 0;    // display adapter index
    uint32_t gamerezRef = 0;        // refresh rate, 0 = default
    uint32_t gamerezAa = 0;         // multisampling
    uint32_t gamerezDepth = 0;      // depth-buffer bits
    uint32_t mapHdLevel = 0;        // map detail level
    uint32_t mapHdTilesLw = 0;      // tile-count limits of the map view
    uint32_t mapHdTilesHw = 0;
    uint32_t soundSimDef = 0;       // sounds played at once
    uint32_t soundMinOverlap = 0;   // minimum overlap time of repeated sounds
    uint32_t sysAckSlices = 0;      // game minutes between two minute acknowledgements
    uint32_t sysSleepTurnprocDef = 0;   // ms the simulation thread sleeps between passes
    uint32_t sysSleepSkipDef = 0;   // passes between two such sleeps, minus one
    uint32_t sysTimePeriod = 0;     // timer resolution in ms; 0 leaves it alone
    std::string languageFile;       // 15: language folder under "Localize\\"
    std::string optionsFile;        // 15: options file name without ".INI"
    std::string saveGamePath;       // 255: folder of saved games and session logs
    std::string pbemGamePath;       // 255: folder of mail-games
    std::string hapsDirectory;      // 255: folder of the screen definition files
    std::string guiSetting;         // 15: file-name stem of the interface picture sheets

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    void set(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool operator==(const RegistrySettings&) const = default;
};

// The network object's strings and session values that the settings and the command line
// fill; the peer session reads them from here.
struct NetworkSettings {
    std::string playerName;         // 15
    std::string sessionName;        // 259
    std::string preferredProvider;  // 259
    std::string lastHostIp;         // 259: address of the last host joined
    std::string connectAddress;     // 259: the host to join now
    uint32_t port = 0;              // 0 = the session's default port
    // A host started with a password refuses joiners that do not present it. Kept in
    // memory only: it is never written to the settings store or a log.
    std::string sessionPassword;

    bool operator==(const NetworkSettings&) const = default;
};

extern RegistrySettings gRegistrySettings;
extern NetworkSettings gNetworkSettings;

// Fills both records from the store, value by value in the store's fixed order. A missing
// value, one of the wrong type or a string longer than its field keeps the default, and so
// does an empty string. Only bit 0 of a stored flag counts. "SoundSimDef", "SysACKSlices"
// and "MapHDLevel" read 0 as 1. With no store (the key is missing) everything takes its
// default and flags bit 0 stays as it was; otherwise bit 0 is set.
void loadRegistrySettings(const plat::SettingsStore* store, RegistrySettings& settings,
                          NetworkSettings& network);

// Puts every value into the store (flags as 0 or 1, numbers as held). Flags bit 0 and the
// session password are not written. The caller saves the store.
void saveRegistrySettings(plat::SettingsStore& store, const RegistrySettings& settings,
                          const NetworkSettings& network);
