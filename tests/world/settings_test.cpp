// The machine settings record: defaults, clamps, stored flags, over-long texts and the round trip through the store.
#include "world/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/settings.h"
#include "tests/temp_path.h"

namespace fs = std::filesystem;
namespace sf = settings_flag;

namespace {

// Gives each test a temporary folder of its own, so the store file starts out absent and nothing
// one test saves reaches the next. Tests fill a store, pass it to read() and then check settings_
// and network_.
class SettingsRecord : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = makeTempFolder("dunmark-registry");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        // With an error code passed in, a failed removal is reported there instead of thrown, so
        // leftover files do not fail the test.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path file() const { return folder_ / "settings.ini"; }

    // A fresh record read from the given store.
    void read(const plat::SettingsStore* store) {
        // Both records start afresh because loading does not clear everything: the key bit
        // survives a load without a store. Without this reset, one round of a loop could leak into
        // the next.
        settings_ = RegistrySettings{};
        network_ = NetworkSettings{};
        loadRegistrySettings(store, settings_, network_);
    }

    fs::path folder_;
    RegistrySettings settings_;
    NetworkSettings network_;
};

// Builds a flag word from bit numbers: bits({1, 3}) gives 2 | 8 = 10. Numbers must lie in 0 to 31,
// since a wider shift of a 32-bit value is undefined.
uint32_t bits(std::initializer_list<int> numbers) {
    uint32_t word = 0;
    for (const int n : numbers) word |= 1u << n;
    return word;
}

TEST_F(SettingsRecord, MissingOrEmptyStoreGivesTheDefaults) {
    const plat::SettingsStore empty(kSettingsKey, file());
    // The cast gives both list entries the same pointer type; a bare nullptr beside &empty would
    // leave the loop's list type undeducible.
    for (const plat::SettingsStore* store : {static_cast<const plat::SettingsStore*>(nullptr), &empty}) {
        SCOPED_TRACE(store == nullptr ? "no key" : "empty key");
        read(store);
        const uint32_t flagsOn = bits({1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 21, 22, 23, 24});
        // The two rounds differ in this one bit: a store that is present but empty still counts as
        // an existing key, while a null store does not.
        EXPECT_EQ(settings_.flags, flagsOn | (store != nullptr ? sf::KeyExisted : 0u));
        EXPECT_EQ(network_.playerName, "PLAYER");
        EXPECT_EQ(network_.sessionName, "New Game");
        EXPECT_EQ(network_.preferredProvider, "");
        EXPECT_EQ(network_.lastHostIp, "255.255.255.255");
        EXPECT_EQ(network_.port, 0u);
        EXPECT_EQ(network_.sessionPassword, "");
        EXPECT_EQ(settings_.languageFile, "LOCALEN");
        EXPECT_EQ(settings_.hapsDirectory, "HAPSQV\\");
        EXPECT_EQ(settings_.optionsFile, "Options");
        EXPECT_EQ(settings_.saveGamePath, "Savegame\\");
        EXPECT_EQ(settings_.pbemGamePath, "PBEM\\");
        EXPECT_EQ(settings_.guiSetting, "DKBITS");
        EXPECT_EQ(settings_.gamerezX, 1024u);
        EXPECT_EQ(settings_.gamerezY, 768u);
        EXPECT_EQ(settings_.gamerezBpp, 32u);
        EXPECT_EQ(settings_.gameAdapterNum, 0u);
        EXPECT_EQ(settings_.gamerezRef, 0u);
        EXPECT_EQ(settings_.gamerezAa, 0u);
        EXPECT_EQ(settings_.gamerezDepth, 24u);
        EXPECT_EQ(settings_.soundSimDef, 1u);
        EXPECT_EQ(settings_.soundMinOverlap, 100u);
        EXPECT_EQ(settings_.sysAckSlices, 15u);
        EXPECT_EQ(settings_.sysSleepTurnprocDef, 5u);
        EXPECT_EQ(settings_.sysSleepSkipDef, 0u);
        EXPECT_EQ(settings_.sysTimePeriod, 0u);
        EXPECT_EQ(settings_.mapHdLevel, 4u);
        EXPECT_EQ(settings_.mapHdTilesLw, 16u);
        EXPECT_EQ(settings_.mapHdTilesHw, 32u);
    }
}

TEST_F(SettingsRecord, MissingKeyLeavesTheKeyBitAsItWas) {
    settings_.flags = sf::KeyExisted;
    // Calls the loader directly, since read() would replace the record and wipe the bit set just
    // above.
    loadRegistrySettings(nullptr, settings_, network_);
    EXPECT_TRUE(settings_.has(sf::KeyExisted));
}

TEST_F(SettingsRecord, NumbersAreStoredAsGivenExceptThreeThatReadZeroAsOne) {
    struct Case {
        const char* name;
        uint32_t stored;
        uint32_t RegistrySettings::*field;
        uint32_t expected;
    };
    // Pairs of rows show that the three clamped names raise only zero: 7 and 30 come back
    // untouched. There is no upper limit either, as 0xFFFFFFFF for the map level shows. The last
    // rows are numbers without the clamp, where zero stays zero.
    const Case cases[] = {
        {"SoundSimDef", 0, &RegistrySettings::soundSimDef, 1},
        {"SoundSimDef", 7, &RegistrySettings::soundSimDef, 7},
        {"SysACKSlices", 0, &RegistrySettings::sysAckSlices, 1},
        {"SysACKSlices", 30, &RegistrySettings::sysAckSlices, 30},
        {"MapHDLevel", 0, &RegistrySettings::mapHdLevel, 1},
        {"MapHDLevel", 0xFFFFFFFFu, &RegistrySettings::mapHdLevel, 0xFFFFFFFFu},
        {"Gamerezx", 0, &RegistrySettings::gamerezX, 0},
        {"SysSleepTurnprocDef", 0, &RegistrySettings::sysSleepTurnprocDef, 0},
        {"MapHDTileshw", 0xFFFFFFFFu, &RegistrySettings::mapHdTilesHw, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + std::to_string(c.stored));
        // A new store each round, filled in memory and not saved, so a value set by an earlier row
        // cannot answer for this one.
        plat::SettingsStore store(kSettingsKey, file());
        store.setNumber(c.name, c.stored);
        read(&store);
        EXPECT_EQ(settings_.*c.field, c.expected);
    }
}

TEST_F(SettingsRecord, OnlyBitZeroOfAStoredFlagCounts) {
    struct Case {
        uint32_t stored;
        bool on;
    };
    // Even values such as 2 and 0xFFFFFFFE are nonzero yet read as off, which a plain test against
    // zero would get wrong.
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {0xFFFFFFFEu, false}, {0xFFFFFFFFu, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        plat::SettingsStore store(kSettingsKey, file());
        // One flag of each default is needed: a stored 0 must switch this one off, and a stored 1
        // must switch the other on, so neither result can come from the default alone.
        store.setNumber("Nocutscene", c.stored);     // on by default
        store.setNumber("UseWindowed", c.stored);    // off by default
        read(&store);
        EXPECT_EQ(settings_.has(sf::Nocutscene), c.on);
        EXPECT_EQ(settings_.has(sf::UseWindowed), c.on);
        // Neighbouring flags keep their defaults.
        EXPECT_TRUE(settings_.has(sf::Nonumanim));
        EXPECT_FALSE(settings_.has(sf::UseWindowedFull));
        EXPECT_FALSE(settings_.has(sf::UseHWCursor));
    }
}

TEST_F(SettingsRecord, TextsThatDoNotFitOrAreEmptyOrOfTheWrongTypeKeepTheDefault) {
    struct Case {
        const char* name;
        std::string stored;
        std::string expected;
    };
    // The length rows sit on both sides of each limit: 15, 255 and 259 characters are kept whole,
    // and one more gives the default. An over-long text is thus dropped entirely, not cut to fit.
    const Case cases[] = {
        {"Player Name", std::string(15, 'p'), std::string(15, 'p')},
        {"Player Name", std::string(16, 'p'), "PLAYER"},
        {"Language File", "LOCALDE", "LOCALDE"},
        {"Language File", std::string(16, 'l'), "LOCALEN"},
        {"SaveGame Path", std::string(255, 's'), std::string(255, 's')},
        {"SaveGame Path", std::string(256, 's'), "Savegame\\"},
        {"Session Name", std::string(259, 'n'), std::string(259, 'n')},
        {"Session Name", std::string(260, 'n'), "New Game"},
        {"Session Name", "", "New Game"},
    };
    // Any name not listed here falls through to the save path, so a row for another setting needs
    // a branch of its own.
    const auto value = [this](const std::string& name) {
        if (name == "Player Name") return network_.playerName;
        if (name == "Session Name") return network_.sessionName;
        if (name == "Language File") return settings_.languageFile;
        return settings_.saveGamePath;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.stored.size()));
        plat::SettingsStore store(kSettingsKey, file());
        store.setString(c.name, c.stored);
        read(&store);
        EXPECT_EQ(value(c.name), c.expected);
    }

    // A number where a text belongs, and a text where a number belongs.
    plat::SettingsStore store(kSettingsKey, file());
    store.setNumber("GUIsetting", 5);
    store.setString("Gamerezx", "800");
    // The flag is on by default, so a text "0" taken as a number would switch it off; staying on
    // shows that the text was ignored.
    store.setString("Noswoosh", "0");
    read(&store);
    EXPECT_EQ(settings_.guiSetting, "DKBITS");
    EXPECT_EQ(settings_.gamerezX, 1024u);
    EXPECT_TRUE(settings_.has(sf::Noswoosh));
}

TEST_F(SettingsRecord, WriteThenReadGivesTheSameRecord) {
    RegistrySettings out;
    // Sets bits 1 to 28 except six. Bits 1, 9, 14 and 21 are on by default and cleared here, while
    // others such as 4 and 16 are off by default and set here, so a flag that was not stored would
    // come back different.
    out.flags = 0x1FFFFFFEu & ~bits({1, 5, 9, 14, 21, 28});
    out.gamerezX = 1920;
    out.gamerezY = 1080;
    out.gamerezBpp = 16;
    out.gameAdapterNum = 1;
    out.gamerezRef = 60;
    out.gamerezAa = 4;
    out.gamerezDepth = 16;
    out.mapHdLevel = 10;
    out.mapHdTilesLw = 8;
    out.mapHdTilesHw = 64;
    out.soundSimDef = 3;
    out.soundMinOverlap = 200;
    out.sysAckSlices = 5;
    out.sysSleepTurnprocDef = 2;
    out.sysSleepSkipDef = 9;
    out.sysTimePeriod = 1;
    out.languageFile = "LOCALDE";
    out.optionsFile = "Options2";
    out.saveGamePath = "Saves\\";
    out.pbemGamePath = "Mail\\";
    out.hapsDirectory = "HAPS\\";
    out.guiSetting = "DKBITS2";
    NetworkSettings net;
    net.playerName = "Ann Lee";
    net.sessionName = "Evening game";
    net.preferredProvider = "Internet";
    net.lastHostIp = "192.168.1.5";
    net.connectAddress = "192.168.1.5";
    net.port = 2302;
    net.sessionPassword = "hunter2-secret";

    {
        // This store lives only inside the block. The one opened after it must load the file, so
        // the values compared below have been through the disk.
        plat::SettingsStore store(kSettingsKey, file());
        saveRegistrySettings(store, out, net);
        ASSERT_TRUE(store.save());
    }
    plat::SettingsStore store(kSettingsKey, file());
    ASSERT_TRUE(store.load());
    read(&store);

    // Bit 14 is written under another name than it is read by, so it comes back as its
    // default; the key bit is set by the read itself.
    RegistrySettings expected = out;
    expected.flags |= sf::Backbufhires | sf::KeyExisted;
    EXPECT_EQ(settings_, expected) << std::hex << settings_.flags << " vs " << expected.flags;
    // Starts at a value no flag is written as, so the 0 checked below must come from the store. It
    // is 0 because bit 14 was cleared in the record written.
    uint32_t written = 7;
    EXPECT_TRUE(store.getNumber("Backbufvidmem", written));
    EXPECT_EQ(written, 0u);

    EXPECT_EQ(network_.playerName, net.playerName);
    EXPECT_EQ(network_.sessionName, net.sessionName);
    EXPECT_EQ(network_.preferredProvider, net.preferredProvider);
    EXPECT_EQ(network_.lastHostIp, net.lastHostIp);

    // The session password and the values of this run only never reach the file.
    std::ifstream in(file(), std::ios::binary);
    std::stringstream text;
    // Searches the raw file instead of asking for keys, so the password or port would be found
    // under whatever name it was written.
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("hunter2-secret"), std::string::npos);
    EXPECT_EQ(text.str().find("2302"), std::string::npos);
    // read() emptied the network record beforehand, so this also shows that loading brings no
    // password back.
    EXPECT_EQ(network_.sessionPassword, "");
}

TEST_F(SettingsRecord, FlagsAreWrittenAsZeroOrOne) {
    plat::SettingsStore store(kSettingsKey, file());
    // 3 has bit zero set and 0xFFFFFFFE does not, so the flags read as on and off. Saving into the
    // same store then replaces the raw numbers with 1 and 0.
    store.setNumber("Nomusicinit", 3);
    store.setNumber("UseHWVertex", 0xFFFFFFFEu);
    read(&store);
    saveRegistrySettings(store, settings_, network_);
    uint32_t value = 7;
    EXPECT_TRUE(store.getNumber("Nomusicinit", value));
    EXPECT_EQ(value, 1u);
    // The variable still holds 1 from the check before, so the 0 expected next can only come from
    // this call.
    EXPECT_TRUE(store.getNumber("UseHWVertex", value));
    EXPECT_EQ(value, 0u);
}

} // namespace
