// The game set-up record (its head travels to the peers and into saved games), the session
// options that name the game to start, and the operations that fill and apply them.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/record_text.h"
#include "platform/types.h"

class World;
struct GameOptions;

constexpr uint32_t kGameSetupKind = 0x20003;
constexpr uint32_t kGameSetupHeadSize = 168;
constexpr uint32_t kSessionOptionsKind = 0x20006;
constexpr uint32_t kSessionOptionsSize = 128;
constexpr uint32_t kProgramVersion = 0x00060502;   // 6.5.2
constexpr uint32_t kDefaultCommandLead = 25;

// Rule flag word bits.
constexpr uint32_t kRuleFogOfWar = 0x1;
constexpr uint32_t kRuleGameSpeedLock = 0x2;
constexpr uint32_t kRuleTeamPlay = 0x4;
constexpr uint32_t kRuleNoRangeMult = 0x8;
constexpr uint32_t kRuleAdvFogOfWar = 0x10;
constexpr uint32_t kRuleNoMissileRangeMult = 0x20;
constexpr uint32_t kRuleConsoleCodes = 0x40;
constexpr uint32_t kRuleRegionEquip = 0x80;
constexpr uint32_t kRuleNoSpotRangeMult = 0x100;
constexpr uint32_t kRuleNoCapitalMove = 0x200;
constexpr uint32_t kRuleLimitDarEffect = 0x400;
constexpr uint32_t kRuleLimitMarEffect = 0x800;
constexpr uint32_t kRuleWmInvolve = 0x1000;
constexpr uint32_t kRuleWmdUse = 0x2000;
constexpr uint32_t kRuleFastBuild = 0x4000;
constexpr uint32_t kRuleGovChoice = 0x8000;
constexpr uint32_t kRuleOnlyHostSpeed = 0x10000;
constexpr uint32_t kRuleTbClockType = 0x20000;
constexpr uint32_t kRuleElimObserve = 0x40000;
constexpr uint32_t kRuleGroupLoyaltyMerge = 0x80000;
constexpr uint32_t kRuleGroupResearchMerge = 0x100000;
constexpr uint32_t kRuleMissileNoLimit = 0x200000;
constexpr uint32_t kRuleAlliedVictory = 0x400000;
constexpr uint32_t kRuleRestrictTechTrade = 0x800000;
constexpr uint32_t kRuleLockSpLoad = 0x1000000;
constexpr uint32_t kRuleKeepDates = 0x2000000;
constexpr uint32_t kRuleLoadedFromSave = 0x20000000;
constexpr uint32_t kRuleLimitInScenario = 0x40000000;
constexpr uint32_t kRuleHotRelations = 0x80000000;
constexpr uint32_t kDefaultRuleFlags = 0x00B2B081;

// Second flag word bits.
constexpr uint32_t kRule2DebtFree = 0x1;
constexpr uint32_t kRule2NoUnits = 0x2;

// Campaign flag word bits.
constexpr uint32_t kCampaignStart = 0x1;
constexpr uint32_t kCampaignMapMission = 0x2;
constexpr uint32_t kCampaignOldFormat = 0x4;
constexpr uint32_t kCampaignCachedCopy = 0x8;

// Session options flag bits.
constexpr uint32_t kSessionSavedGame = 0x1;
constexpr uint32_t kSessionApplied = 0x4;
constexpr uint32_t kSessionStarted = 0x8;

#pragma pack(push, 1)
// The 168-byte head: the set-up message the host sends and the saved-game header copy.
struct GameSetupHead {
    uint32_t kind;               // kGameSetupKind
    uint32_t length;             // kGameSetupHeadSize
    uint32_t commandLead;        // game minutes
    uint32_t gameType;
    uint32_t turnType;
    uint8_t reserved20;
    uint8_t svictorycond;
    uint8_t difficulty[3];
    uint8_t resources;           // 0..4
    uint8_t gamelength;          // months; 0 = 12 with a timed victory, 255 = no limit
    uint8_t techtreedefault;
    uint32_t ruleFlags;          // kRule* bits
    uint32_t ruleFlags2;         // kRule2* bits
    uint8_t reserved36[8];
    int32_t startyear;
    int32_t turnlength;
    int32_t turnTimer;
    int32_t startupTimer;
    uint8_t initialfunds;        // 1 half, 2 normal, 3 four times
    uint8_t reservelimit;
    uint8_t aistance;            // 1..4; 4 = chosen per region
    uint8_t approvaleff;
    uint8_t wmdeff;
    uint8_t relationseffect;
    uint8_t randomevents;
    uint8_t reserved67[4];
    uint8_t scenarioSource;      // 0 edition, 1 standard, 2 custom scenarios
    uint16_t defaultregion;      // region id
    uint8_t reserved74[2];
    uint32_t randomId;           // this set-up's random identifier
    uint32_t version;            // kProgramVersion
    uint8_t reserved84[84];
};

// The whole set-up: the head and the scenario fields that stay on this machine.
// Text slots are record text handles (core/record_text.h) owned by the record.
struct GameSetup {
    GameSetupHead head;
    TextHandle inclfile;         // owned text
    TextHandle playsetfile;      // owned text
    TextHandle nextupmap;        // owned text
    TextHandle extraText;        // owned text
    int32_t maplevel;
    int16_t startYear;           // startymd
    uint8_t startMonth;
    uint8_t startDay;
    int16_t victoryYear;         // victoryymd
    uint8_t victoryMonth;
    uint8_t victoryDay;
    int16_t victoryHexX;         // victoryhex
    int16_t victoryHexY;
    uint32_t campaignFlags;      // kCampaign* bits
    uint8_t cvictorycond;
    uint8_t numwinchoice;
    uint8_t numlosechoice;
    uint8_t mapmusic;
    uint32_t startDayNumber;     // startymd as a day number; 0 when unset
    uint32_t victoryDayNumber;   // victoryymd as a day number; 0 = no victory date
};

// Names the scenario or saved game to start; sent to the peers after the set-up.
struct SessionOptions {
    uint32_t kind;               // kSessionOptionsKind
    uint32_t length;             // kSessionOptionsSize
    char name[100];              // always NUL-terminated inside these bytes
    uint32_t flags;              // kSession* bits
    uint8_t source;              // scenario source
    uint8_t reserved113[15];
};
#pragma pack(pop)

static_assert(sizeof(GameSetupHead) == 168);
static_assert(offsetof(GameSetupHead, commandLead) == 8);
static_assert(offsetof(GameSetupHead, gameType) == 12);
static_assert(offsetof(GameSetupHead, turnType) == 16);
static_assert(offsetof(GameSetupHead, svictorycond) == 21);
static_assert(offsetof(GameSetupHead, difficulty) == 22);
static_assert(offsetof(GameSetupHead, resources) == 25);
static_assert(offsetof(GameSetupHead, techtreedefault) == 27);
static_assert(offsetof(GameSetupHead, ruleFlags) == 28);
static_assert(offsetof(GameSetupHead, ruleFlags2) == 32);
static_assert(offsetof(GameSetupHead, startyear) == 44);
static_assert(offsetof(GameSetupHead, startupTimer) == 56);
static_assert(offsetof(GameSetupHead, initialfunds) == 60);
static_assert(offsetof(GameSetupHead, randomevents) == 66);
static_assert(offsetof(GameSetupHead, scenarioSource) == 71);
static_assert(offsetof(GameSetupHead, defaultregion) == 72);
static_assert(offsetof(GameSetupHead, randomId) == 76);
static_assert(offsetof(GameSetupHead, version) == 80);
static_assert(sizeof(SessionOptions) == 128);
static_assert(offsetof(SessionOptions, name) == 8);
static_assert(offsetof(SessionOptions, flags) == 108);
static_assert(offsetof(SessionOptions, source) == 112);

// Fills the head with its defaults; the random identifier is drawn last.
void initGameSetup(GameSetup& setup, const GameOptions& options, bool networkSession);
// Frees the owned texts, zero-fills the whole record and fills the head with defaults.
void resetGameSetup(GameSetup& setup, const GameOptions& options, bool networkSession);

// Resets a session-options record to its empty message.
void initSessionOptions(SessionOptions& options);

// Per-region factors chosen on the game set-up screens.
struct RegionModifiers {
    float production[11];
    float capacity[11];
    float extraProduction;       // products 8..10
    float extraPrice;            // products 8..10
    float urban;                 // urban factor of product 7
    float construction;
    float material;
};
// The modifiers of a region index; every factor is 1.0 until the set-up screens change it.
RegionModifiers& regionModifiers(int region);
