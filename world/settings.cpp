// The machine settings: every stored value with its type, default and clamp, read and written in a fixed order.
#include "world/settings.h"

#include <array>
#include <cstring>

#include "platform/settings.h"

// Moves the machine settings between a settings store and two records, driven by one table. Each
// row of kValues holds a value's names, kind, default and the field or flag bit it fills;
// loadRegistrySettings walks the rows in table order, while saveRegistrySettings follows
// kWriteOrder and looks each row up by its write name. Checks at build time tie the two lists
// together. Both functions work on the records passed to them and do not touch these globals
// themselves.
RegistrySettings gRegistrySettings;
NetworkSettings gNetworkSettings;

namespace {

namespace sf = settings_flag;

enum class Kind { Text, Flag, Number };

// One stored value. A text lives either in the settings record or in the network strings.
struct Value {
    // The two names differ in one row only; loading uses this one, while saving and
    // findByWriteName use writeName.
    const char* readName;
    const char* writeName;
    Kind kind;
    uint32_t defaultNumber;     // flags: 0 or 1
    const char* defaultText;
    size_t maxLength;           // texts: longest text the field holds
    uint32_t flagBit;
    // The kind decides which member pointer is set: a number uses this one, a text exactly one of
    // the next two, and a flag none, since its bit lies in the flags word.
    uint32_t RegistrySettings::*number;
    std::string RegistrySettings::*text;
    std::string NetworkSettings::*netText;
    // For numbers where 0 is not accepted: loading turns it into 1, not into the default.
    bool zeroReadsAsOne;
};

constexpr Value text(const char* name, size_t maxLength, const char* defaultText, std::string RegistrySettings::*field) {
    return {name, name, Kind::Text, 0, defaultText, maxLength, 0, nullptr, field, nullptr, false};
}
constexpr Value netText(const char* name, size_t maxLength, const char* defaultText, std::string NetworkSettings::*field) {
    return {name, name, Kind::Text, 0, defaultText, maxLength, 0, nullptr, nullptr, field, false};
}
// The default is given as 0 or 1, not as the bit itself; loading tests its lowest bit just as it
// does a stored value.
constexpr Value flag(const char* name, uint32_t bit, uint32_t defaultOn) {
    return {name, name, Kind::Flag, defaultOn, nullptr, 0, bit, nullptr, nullptr, nullptr, false};
}
constexpr Value number(const char* name, uint32_t defaultValue, uint32_t RegistrySettings::*field, bool zeroReadsAsOne = false) {
    return {name, name, Kind::Number, defaultValue, nullptr, 0, 0, field, nullptr, nullptr, zeroReadsAsOne};
}

using R = RegistrySettings;
using N = NetworkSettings;

// In the order they are read.
constexpr Value kValues[] = {
    netText("Player Name", 15, "PLAYER", &N::playerName),
    netText("Session Name", 259, "New Game", &N::sessionName),
    netText("Preferred Provider", 259, "", &N::preferredProvider),
    netText("Last Host IP", 259, "255.255.255.255", &N::lastHostIp),
    text("Language File", 15, "LOCALEN", &R::languageFile),
    text("HAPS Directory", 255, "HAPSQV\\", &R::hapsDirectory),
    text("Options File", 15, "Options", &R::optionsFile),
    text("SaveGame Path", 255, "Savegame\\", &R::saveGamePath),
    text("PBEMGame Path", 255, "PBEM\\", &R::pbemGamePath),
    text("GUIsetting", 15, "DKBITS", &R::guiSetting),
    flag("Nocutscene", sf::Nocutscene, 1),
    flag("Nonumanim", sf::Nonumanim, 1),
    flag("Noswoosh", sf::Noswoosh, 1),
    flag("Nosoundinit", sf::Nosoundinit, 0),
    flag("Nomusicinit", sf::Nomusicinit, 0),
    flag("Nosndpribufinit", sf::Nosndpribufinit, 1),
    number("Gamerezx", 1024, &R::gamerezX),
    number("Gamerezy", 768, &R::gamerezY),
    number("Gamerezbpp", 32, &R::gamerezBpp),
    number("Gameadapternum", 0, &R::gameAdapterNum),
    number("Gamerezref", 0, &R::gamerezRef),
    number("Gamerezaa", 0, &R::gamerezAa),
    number("Gamerezdepth", 24, &R::gamerezDepth),
    flag("DKBitshires", sf::DKBitshires, 1),
    flag("Mapbasehires", sf::Mapbasehires, 1),
    flag("Tbitshires", sf::Tbitshires, 1),
    flag("Ubitshires", sf::Ubitshires, 1),
    flag("Unitbitshires", sf::Unitbitshires, 1),
    // Read under one name and written under another: a value written at exit is not the
    // one read at the next start.
    {"Backbufhires", "Backbufvidmem", Kind::Flag, 1, nullptr, 0, sf::Backbufhires, nullptr, nullptr, nullptr, false},
    flag("Minimapbasevidmem", sf::Minimapbasevidmem, 1),
    flag("Maptilehires", sf::Maptilehires, 1),
    flag("Loadingbitshires", sf::Loadingbitshires, 1),
    flag("UseHWCursor", sf::UseHWCursor, 0),
    flag("UseVideofix", sf::UseVideofix, 0),
    flag("UseAlwaysdraw", sf::UseAlwaysdraw, 1),
    flag("OverrideSqTex", sf::OverrideSqTex, 0),
    flag("OverrideCurThreadDef", sf::OverrideCurThreadDef, 0),
    flag("UseWindowed", sf::UseWindowed, 0),
    flag("UseWindowedFull", sf::UseWindowedFull, 0),
    flag("UseHWVertex", sf::UseHWVertex, 0),
    flag("MapeditNoAutoBackup", sf::MapeditNoAutoBackup, 0),
    number("SoundSimDef", 1, &R::soundSimDef, true),
    number("SoundMinOverlap", 100, &R::soundMinOverlap),
    flag("SoundSimAllow", sf::SoundSimAllow, 1),
    flag("SoundCLPriority", sf::SoundCLPriority, 1),
    flag("useMSS", sf::UseMSS, 1),
    flag("Nobackgroundsound", sf::Nobackgroundsound, 1),
    number("SysACKSlices", 15, &R::sysAckSlices, true),
    number("SysSleepTurnprocDef", 5, &R::sysSleepTurnprocDef),
    number("SysSleepSkipDef", 0, &R::sysSleepSkipDef),
    number("SysTimePeriod", 0, &R::sysTimePeriod),
    number("MapHDLevel", 4, &R::mapHdLevel, true),
    number("MapHDTileslw", 16, &R::mapHdTilesLw),
    number("MapHDTileshw", 32, &R::mapHdTilesHw),
};

// In the order they are written.
constexpr const char* kWriteOrder[] = {
    "Player Name", "Session Name", "Preferred Provider", "Last Host IP", "Language File",
    "SaveGame Path", "PBEMGame Path", "Options File", "HAPS Directory", "GUIsetting",
    "Nocutscene", "Nonumanim", "Noswoosh", "Nosoundinit", "Nomusicinit", "Nosndpribufinit",
    "Gamerezx", "Gamerezy", "Gamerezbpp", "Gameadapternum", "Gamerezref", "Gamerezaa",
    "Gamerezdepth", "DKBitshires", "Mapbasehires", "Tbitshires", "Ubitshires", "Unitbitshires",
    "Maptilehires", "Loadingbitshires", "Backbufvidmem", "Minimapbasevidmem", "UseHWCursor",
    "UseVideofix", "UseAlwaysdraw", "OverrideSqTex", "OverrideCurThreadDef", "UseWindowed",
    "UseHWVertex", "MapeditNoAutoBackup", "UseWindowedFull", "SoundSimDef", "SoundSimAllow",
    "SoundCLPriority", "useMSS", "Nobackgroundsound", "SoundMinOverlap", "SysACKSlices",
    "SysSleepTurnprocDef", "SysSleepSkipDef", "SysTimePeriod", "MapHDLevel", "MapHDTileslw",
    "MapHDTileshw",
};
// This compares counts only. A row added to kValues needs its write name added to kWriteOrder as
// well, or the build stops here.
static_assert(std::size(kWriteOrder) == std::size(kValues), "every value is written once");

// Compares at build time, with case. For "UseWindowed" and "UseWindowedFull" the loop stops at the
// end of the first, and the last test sees the terminator against 'F': not equal.
constexpr bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Matches the write name alone: "Backbufvidmem" finds its row, while "Backbufhires" gives null
// although a row is read under it.
constexpr const Value* findByWriteName(const char* name) {
    for (const Value& value : kValues) {
        if (sameName(value.writeName, name)) return &value;
    }
    return nullptr;
}

constexpr bool writeOrderComplete() {
    for (const char* name : kWriteOrder) {
        if (findByWriteName(name) == nullptr) return false;
    }
    return true;
}
// saveRegistrySettings relies on this: it dereferences the lookup without a null test.
static_assert(writeOrderComplete(), "every written name is a known value");

// For rows of Kind::Text only. In the other rows both text pointers are null, and the fallback to
// netText would dereference a null member pointer.
std::string& textField(const Value& value, RegistrySettings& settings, NetworkSettings& network) {
    return value.text != nullptr ? settings.*value.text : network.*value.netText;
}

const std::string& textField(const Value& value, const RegistrySettings& settings, const NetworkSettings& network) {
    return value.text != nullptr ? settings.*value.text : network.*value.netText;
}

} // namespace

// Overwrites every field that has a row, so a second load leaves no earlier values in them. The
// connect address, port and session password have no row and stay as they were.
void loadRegistrySettings(const plat::SettingsStore* store, RegistrySettings& settings, NetworkSettings& network) {
    for (const Value& value : kValues) {
        switch (value.kind) {
        case Kind::Text: {
            std::string result;
            // The store refuses a text that does not fit the field; an empty text, stored
            // or not, takes the default.
            if (store != nullptr && !store->getString(value.readName, result, value.maxLength + 1)) result.clear();
            // The default is cut to the field's length too, so the limit holds whichever source
            // the text came from.
            if (result.empty()) result = std::string(value.defaultText).substr(0, value.maxLength);
            textField(value, settings, network) = std::move(result);
            break;
        }
        case Kind::Flag: {
            // Starts from the default, which stays in force when the store has no usable number
            // under the name.
            uint32_t stored = value.defaultNumber;
            if (store != nullptr) store->getNumber(value.readName, stored);
            // Only the lowest bit decides: a stored 3 turns the flag on, a stored 2 turns it off.
            settings.set(value.flagBit, (stored & 1u) != 0);
            break;
        }
        case Kind::Number: {
            uint32_t stored = value.defaultNumber;
            if (store != nullptr) store->getNumber(value.readName, stored);
            // A stored 0 for "MapHDLevel" becomes 1, although its default is 4; the default serves
            // only when no value was read.
            if (value.zeroReadsAsOne && stored == 0) stored = 1;
            settings.*value.number = stored;
            break;
        }
        }
    }
    // Sets the bit but never clears it, and no row covers it, so a later load without a store
    // leaves it as it was.
    if (store != nullptr) settings.flags |= settings_flag::KeyExisted;
}

void saveRegistrySettings(plat::SettingsStore& store, const RegistrySettings& settings, const NetworkSettings& network) {
    for (const char* name : kWriteOrder) {
        // The name comes from kWriteOrder, so the row is always found; the same name is then the
        // one written in each case below.
        const Value& value = *findByWriteName(name);
        switch (value.kind) {
        case Kind::Text: store.setString(name, textField(value, settings, network)); break;
        // Flags are written one by one, not as the whole word, so KeyExisted stays out of the
        // store. A flag read from a stored 3 goes back as 1.
        case Kind::Flag: store.setNumber(name, settings.has(value.flagBit) ? 1u : 0u); break;
        // Written as held: a 0 that loading raised to 1 is stored as 1 unless the field has
        // changed since.
        case Kind::Number: store.setNumber(name, settings.*value.number); break;
        }
    }
}
