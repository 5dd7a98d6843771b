// The region (nation) record, its two policy blocks and their per-product records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/record_text.h"

class World;

// A set of regions, one bit per region index (bit r of word r / 32).
#pragma pack(push, 1)
struct RegionSet {
    uint32_t words[8];

    bool has(unsigned region) const { return region < 256 && (words[region >> 5] >> (region & 31)) & 1u; }
    void add(unsigned region) { if (region < 256) words[region >> 5] |= 1u << (region & 31); }
    void remove(unsigned region) { if (region < 256) words[region >> 5] &= ~(1u << (region & 31)); }
    void clear() { std::memset(words, 0, sizeof words); }   // no references into a packed record
    bool empty() const {   // read through a copy: no reference into a packed record
        uint32_t copy[8];
        std::memcpy(copy, words, sizeof copy);
        for (uint32_t w : copy) if (w != 0) return false;
        return true;
    }
};
static_assert(sizeof(RegionSet) == 32);

// A product's policy in one policy block. Commands 0x33/0x36/0x37/0x39 write words 0..3,
// 0x3D/0x3E/0x40 bits 0x1/0x2/0x4 of word 4, 0x41..0x44 words 5..8 and 0x3B word 9.
struct ProductPolicy {
    float priceSetting;          // multiplier; below 0.1 counts as 0.1 (the cabinet's output factor)
    float exportShare;           // production setting, also the share of the surplus offered (0..1)
    float saleAmount;            // the day's sale amount, cleared daily
    float salesSetting;          // lowest world price at which the region sells
    uint32_t policyFlags;        // kProductPolicy* bits
    float purchaseOrderQuantity; // standing amount to buy
    float purchaseOrderPriceLimit;
    float policySwitch;          // 0 or 1; 1.0 when a game starts without one
    float policyShareBase;       // the import share's base; wmmargin + 0.3 when a game starts without one
    float importPriceLimit;      // highest price for the import need; 0 = no automatic import; only raised by the cabinet
    uint8_t reserved[4];
};
static_assert(sizeof(ProductPolicy) == 44);
static_assert(offsetof(ProductPolicy, policyFlags) == 16);
constexpr uint32_t kProductPolicyImport = 0x4;   // the product is marked for import

// A region's relation toward one other region.
struct RelationRecord {
    uint32_t flags;              // bit 31: answer incursions with war
    uint8_t reserved[20];
};
static_assert(sizeof(RelationRecord) == 24);
constexpr uint32_t kRelationWarOnIncursion = 0x80000000u;

// One cabinet post.
struct CabinetPost {
    uint8_t state[4];            // byte 0: filled; bytes 2..3: the holder code (0 = nobody)
    uint32_t minister;           // PEOPLE record index
    uint32_t holdFlags;          // parts of the domain the holder may not touch
    uint32_t priorities;         // standing priority bits
    uint32_t concerns;           // raised by the reviews, cleared by the post's own review
};
static_assert(sizeof(CabinetPost) == 20);

// A product in the region's economy.
struct ProductRecord {
    float stock;
    float domesticPrice;
    float totalDemand;           // per year
    float production;            // per year
    float consumerDemand;        // per year; the day's consumption after the market pass
    float consumerDemandCopy;
    float industrialUseCopy;
    float industrialDemandCopy;
    float exportOffer;
    float importNeed;
    float salesSettingCopy;
    float industrialUsePerDay;   // the day's materials the builders and the forces took, and
    float industrialDemandPerDay;// asked for; the economy accounting clears both
    float regionProducts[3];     // the three columns of the region's product rows
    uint32_t flags;              // bit 2: shortage today
    float tradedQuantity;        // the day's traded quantity (sale +, purchase -)
    float tradedValue;
    float outputPotential;
    float furtherAmounts[2];     // two further per-year amounts, scaled like production
    float fullUnitCost;          // price plus the inputs' full unit costs, per unit
    float inputShares[11];       // units of product k used per unit of this product
    float productionBase;        // the day's bases from the hex pass, scaled each day
    float potentialBase;
    float urbanBase;
    float resourceBase;
    float furtherBases[2];       // the bases of the two further per-year amounts
    uint8_t reserved[52];
};
static_assert(sizeof(ProductRecord) == 212);
static_assert(offsetof(ProductRecord, outputPotential) == 76);
static_assert(offsetof(ProductRecord, reserved) == 160);
constexpr uint32_t kProductShortage = 0x4;
constexpr int kProductCount = 11;

// One of the region's two policy blocks: the immediate one that the screens show and the
// simulated one that the daily passes and simulated command runs write.
struct RegionBlock {
    uint8_t pendingGovType;
    uint8_t reserved001[3];
    RegionSet allied;
    RegionSet atWar;
    int16_t capitalx;            // (0, 0) = no capital
    int16_t capitaly;
    float taxRates[10];
    float revenues[10];          // yearly
    float socialSpending[8];
    uint8_t reserved0B8[12];
    float budgetBalance;         // yearly
    float incomeTotal;
    float expenseTotal;
    uint32_t policyFlags;        // kPolicy* bits
    uint32_t flags;              // kBlock* bits
    int32_t defcon;
    uint8_t forcesplan;
    uint8_t departmentMask;      // command 0x106: a bit per department 1..7 (bit d - 1)
    uint8_t reserved0DE[2];
    float milspendsalary;
    float milspendmaint;
    float milspendThird;
    float preparednessCost;
    uint8_t reserved0F0[4];
    float researchSpending[3];   // the first is milspendresearch
    uint32_t unitSettings[2];    // copied into new units; bits 0x3000 of the second are mode bits
    uint8_t autoBuildLevels[4];  // command 0x9F: per missile platform kind 0..3, the level up to
    uint8_t autoBuildLevels2[4]; // which missiles are bought for it (0 = kind not used), and a second level
    uint8_t platformPermission;  // command 0xA0: missile platform kinds (bits 0..4) and
    uint8_t missilePermission;   // target kinds (bits 0..3) missiles are bought for
    uint8_t reserved112[2];
    uint8_t categoryBytes[11];   // command 0x115 (0x114 sets bits of entry 3): entries 0..2 the
                                 // special programmes (satellites) ordered, entry 3 their build
                                 // requests, entry kReligionStateEntry religionstate
    uint8_t surrenderedTo;       // 0 = none
    ProductPolicy products[kProductCount];
    float relationFactor;
    uint8_t policyBytes[8];      // 100 when a game starts
    uint8_t startPolicyBytes[2]; // 3 and 2 when a game starts
    uint8_t kindPolicy[4];       // per carrier kind: how readily its units fall back
    uint8_t reserved316[0x26];
    float tradeIncome;           // yearly
    float tradeExpense;
    uint8_t reserved344[8];
    uint32_t regionFlags;        // entry, basing and strike permissions (commands 0x90 to 0xA2)
    uint8_t reserved350[4];
    uint8_t responseLevels[4];   // command 0x8E; the first three are the computer player's
                                 // response levels of unit classes 0, 1 and 2 (percent)
    uint8_t reserved358[4];
    RelationRecord relations[256];
    RegionSet treaties[128];     // regions with which treaty kind k is in force
    CabinetPost cabinet[6];      // posts 2..7
    uint8_t formerProgrammeOrders[4];  // where a saved game of layout 1 kept the special
    uint8_t formerProgrammeRequests;   // programmes; only its upgrade reads them
    uint8_t reserved2BD9[0x7B];
    RegionSet peace;             // changed with treaty kind 3
    RegionSet clearedByWar;
    uint32_t table[16];          // command 0xB8
};
#pragma pack(pop)

constexpr uint32_t kBlockWorldMarketMember = 0x1;   // bwmmember
constexpr uint32_t kBlockMembershipPending = 0x2;
constexpr uint32_t kBlockLoanRequested = 0x8;
constexpr uint32_t kBlockRepaymentRequested = 0x10;
constexpr uint32_t kBlockLoanTakenToday = 0x20;
constexpr uint32_t kBlockConscription = 0x40;       // bconscript
// Policy flag bits (field policyFlags). kPolicyStarted is set when the region's game has
// started: from then on the letter fields `worldavail` and `armsavail` hold letter masks,
// no longer texts.
constexpr uint32_t kPolicyNewGame = 0xA0;
constexpr uint32_t kPolicyStarted = 0x100;
constexpr int kReligionStateEntry = 8;
constexpr int kProgrammeRequestEntry = 3;   // categoryBytes entry of the programmes' build requests
// The caps of the first eight tax rates, also their shares when every rate is 0.
constexpr float kTaxRateCaps[8] = {0.65f, 0.65f, 0.65f, 0.65f, 0.5f, 0.099f, 0.08f, 0.099f};

static_assert(sizeof(RegionBlock) == 11476);
static_assert(offsetof(RegionBlock, allied) == 0x004);
static_assert(offsetof(RegionBlock, atWar) == 0x024);
static_assert(offsetof(RegionBlock, capitalx) == 0x044);
static_assert(offsetof(RegionBlock, taxRates) == 0x048);
static_assert(offsetof(RegionBlock, revenues) == 0x070);
static_assert(offsetof(RegionBlock, socialSpending) == 0x098);
static_assert(offsetof(RegionBlock, budgetBalance) == 0x0C4);
static_assert(offsetof(RegionBlock, expenseTotal) == 0x0CC);
static_assert(offsetof(RegionBlock, policyFlags) == 0x0D0);
static_assert(offsetof(RegionBlock, flags) == 0x0D4);
static_assert(offsetof(RegionBlock, defcon) == 0x0D8);
static_assert(offsetof(RegionBlock, forcesplan) == 0x0DC);
static_assert(offsetof(RegionBlock, departmentMask) == 0x0DD);
static_assert(offsetof(RegionBlock, milspendsalary) == 0x0E0);
static_assert(offsetof(RegionBlock, preparednessCost) == 0x0EC);
static_assert(offsetof(RegionBlock, researchSpending) == 0x0F4);
static_assert(offsetof(RegionBlock, unitSettings) == 0x100);
static_assert(offsetof(RegionBlock, autoBuildLevels) == 0x108);
static_assert(offsetof(RegionBlock, autoBuildLevels2) == 0x10C);
static_assert(offsetof(RegionBlock, platformPermission) == 0x110);
static_assert(offsetof(RegionBlock, missilePermission) == 0x111);
static_assert(offsetof(RegionBlock, formerProgrammeOrders) == 0x2BD4);
static_assert(offsetof(RegionBlock, formerProgrammeRequests) == 0x2BD8);
static_assert(offsetof(RegionBlock, categoryBytes) == 0x114);
static_assert(offsetof(RegionBlock, surrenderedTo) == 0x11F);
static_assert(offsetof(RegionBlock, products) == 0x120);
static_assert(offsetof(RegionBlock, relationFactor) == 0x304);
static_assert(offsetof(RegionBlock, tradeIncome) == 0x33C);
static_assert(offsetof(RegionBlock, regionFlags) == 0x34C);
static_assert(offsetof(RegionBlock, responseLevels) == 0x354);
static_assert(offsetof(RegionBlock, relations) == 0x35C);
static_assert(offsetof(RegionBlock, treaties) == 0x1B5C);
static_assert(offsetof(RegionBlock, cabinet) == 0x2B5C);
static_assert(offsetof(RegionBlock, peace) == 0x2C54);
static_assert(offsetof(RegionBlock, clearedByWar) == 0x2C74);
static_assert(offsetof(RegionBlock, table) == 0x2C94);

// Region status values.
constexpr uint32_t kRegionEmpty = 0;
constexpr uint32_t kRegionWorld = 1;
constexpr uint32_t kRegionHuman = 2;
constexpr uint32_t kRegionComputer = 3;
constexpr uint32_t kRegionEliminated = 5;

// Scenario flag bits (field scenarioFlags).
constexpr uint32_t kRegionSpawnCommandUnit = 0x1;   // spawncmdunit
constexpr uint32_t kRegionNoCapitalLand = 0x4;      // nocapland
constexpr uint32_t kRegionMasterData = 0x8;         // masterdata
constexpr uint32_t kRegionInScenario = 0x10;        // inscenario
constexpr uint32_t kRegionNonPlayable = 0x20;       // nonplayable
constexpr uint32_t kRegionTimeoutVictory = 0x40;    // timeoutvictory
constexpr uint32_t kRegionLossForceEnd = 0x80;      // lossforceend

// World flag bits (field worldFlags).
constexpr uint32_t kWorldFavour = 0x1;              // the world community backs the region

// A region's headline values as they stood at the start of the day's update.
struct RegionDaySnapshot {
    float treasury;
    float loansTotal;
    float refpopulation;
    float civapproval;
    float milapproval;
    float gdpc;
    float gdp;                   // the region's output, as the GDP pass left it
    int32_t counterA;
    int32_t defcon;              // of the simulated block
    int32_t counterB;
};
static_assert(sizeof(RegionDaySnapshot) == 40);

// The budget items of a day: collected during the day, published at its end and closed
// into the last-turn block at the end of the turn.
struct RegionBudgetItems {
    float money[12];
    float categoryTotals[12];    // two groups of six product slots
    float runOfFive[5];
    float furtherFour[4];
    int32_t count;
    float militarySpending[3];   // summed, third first, by the preparedness cost
    float constructionSpending;
    float facilityMaintenance[2];  // military, industrial (per day)
};
static_assert(sizeof(RegionBudgetItems) == 160);

// The per-day work area of the daily passes and the values they publish.
struct RegionDailyWork {
    RegionSet passage[3];        // land access, sea access, a third passage set
    RegionSet contact;           // regions the supply network touched today
    RegionSet sharedSight;       // regions whose territory the region sees as its own
    RegionSet secondDaySet;
    float intelligenceLevel;
    float reserved0C8;
    float publishedHexBasePopulation;
    float ruralPopulation;
    RegionDaySnapshot snapshot;
    float civApprovalWork;       // twice civapproval at the day's start
    float milApprovalWork;
    int32_t dayTally;
    uint32_t dayHandleTally;
    int32_t counterAWork;        // the day's count of owned hexes (the daily hex pass)
    int32_t counterBWork;
    int32_t counterA;
    int32_t counterB;
    float reservedDayValue;      // kept for the record's layout; nothing uses it
    float commandDayValue;       // set by commands, cleared by the daily accounting
    RegionBudgetItems dayBudget;
    RegionBudgetItems budget;
    RegionBudgetItems lastTurnBudget;
    float dayMilitaryLosses;
    float dayCasualties;
    float dayFurtherLoss;
    int32_t dayUnitCounts[8];
    uint16_t unitClassCounts[8];
    uint16_t forceLimitBaseWork;
    uint16_t forceLimitBase;
    uint32_t forceLimitFlags;    // bit 0: above the force limit
    float forceSizeIndex;
    float prodefficiencyTarget;
    uint16_t baseBuildPoints[4]; // ground, air, naval, research
    float populationWeightSum;
    float populationBase;
    float socialQuality[8];
    float pendingReserve;
    float volunteers;
    float conscripts;
    float initialGdpc;
    float generalServicesRate;
    float militaryBudget;
    float furtherBudgetA;
    float furtherBudgetB;
    float intelligenceRate;
    uint8_t reservedCostBases[12];
    uint16_t intelligenceCount;
    uint16_t reserved2;
    float intelligenceDailyItem;
    float petroleumStock;
    uint16_t baseFacilityCounts[4];  // finished bases by the kind of their build points, counted daily
};
static_assert(sizeof(RegionDailyWork) == 960);


// The military's per-region figures, kept by the unit stages and the daily military pass:
// stock on duty by weapon group (0..3), production and service tallies, the two military
// ratings and the hangar room seen by the daily pass.
struct RegionMilitary {
    float militaryRatingA;
    float militaryRatingB;
    float ratingInput[3];        // inputs of the military ratings
    uint32_t ratingFlags;        // bit 0 adds to the military ratings
    int32_t fieldedStock[4];     // the day's stock items on active duty
    int32_t baseFieldedStock[4];
    uint16_t specialRequestLimit;    // ceiling of the stock-item production slots
    uint16_t stockProductionWord;    // bit 0: stock-item production halted
    float constructionSpending;  // the day's money paid for construction
    float serviceSpending[4];    // the same by service kind
    float unpaidConstruction;    // money construction could not pay today
    float trainingSpending;
    float upkeepTally;           // the forces' upkeep the day's pass summed: a year's charge at full rates
    float stockItemFactor;       // raises the upkeep of stock items when above 1
    int16_t underConstruction[4];    // units being built, by class group
    uint8_t hangarRoomMax[4];    // largest and smallest free hangar room by unit class
    uint8_t hangarRoomMin[4];
};
static_assert(sizeof(RegionMilitary) == 112);

constexpr int kUnitClassSlots = 22;     // serial counters per unit class
constexpr int kUnitCategorySlots = 7;   // unit counts per category

#pragma pack(push, 1)
// One nation of the world. Stored whole in saved games; text slots are record text handles
// (core/record_text.h) owned by the region. Fields named in lower case after a scenario key
// are loaded by it.
struct Region {
    uint32_t status;             // kRegion* status values
    uint8_t index;
    uint8_t blocknum;
    uint8_t altblocknum;
    uint8_t continentnum;
    uint16_t textRow;            // row of the localised region-text table
    int16_t flagnum;
    uint8_t govtype;             // 0..5
    uint8_t reserved00D;
    uint8_t playeragenda;
    uint8_t playeraistance;
    TextHandle regionname;       // owned text
    int32_t ownedHexCount;
    int32_t landHexCount;
    uint16_t id;                 // region number 0..12899 of the scenario
    uint8_t reserved01E[0x1A];
    uint8_t rulingParty;         // 0..3
    uint8_t reserved039[3];
    float politic;
    TextHandle worldavail;       // owned text
    uint8_t reserved044[4];
    uint32_t scenarioFlags;      // kRegion* scenario flag bits
    uint8_t reserved04C[4];
    TextHandle armsavail;        // owned text
    float partySupport[4];
    float fanaticism;
    uint8_t RacePrimary;
    uint8_t RaceSecondary;
    uint16_t leader;             // PEOPLE record index of the head of government
    uint8_t reserved06C[0x1C];
    RegionBlock immediate;       // what the screens show; written by immediate runs
    RegionBlock simulated;       // written by simulated runs and the daily passes
    float furtherRating;
    float diplomaticRating;
    float worldintegrity;
    float treatyintegrity;
    float integrityrating;       // the third integrity rating
    float civapproval;
    float milapproval;
    float envrating;
    float domsubsidyrating;
    float milsubsidyrating;
    float creditrating;
    float tourismrating;
    float literacy;
    float lifeexp;
    float crimerate;
    uint8_t reserved5A6C[8];
    float loyalty;
    float refpopulation;
    uint8_t reserved5A7C[12];
    float civilianPopulation;
    float civilianReserve;       // the reserve pool value set beside the civilian population
    float poptotalarmy;
    float popminreserve;
    float unemployment;
    float migrantInflow;         // yearly
    float migrantOutflow;        // yearly
    uint8_t reserved5AA4[0x14];
    float treasury;
    float otherDebt;
    float thirdDebt;
    float loanDebt;
    uint8_t reserved5AC8[8];
    uint16_t loanCounter;
    uint8_t reserved5AD2[2];
    float nationaldebtgdp;
    uint8_t reserved5AD8[12];
    float yearlyIncomeItem;      // the income and expense items of a day (the budget takes a year of them)
    float yearlyExpenseItem;
    uint8_t reserved5AEC[0x38];
    float socialCosts[8];
    uint8_t reserved5B44[0x20];
    float gdp;
    float gdpc;
    uint8_t reserved5B6C[12];
    float inflation;
    float wealthIndex;
    uint8_t reserved5B80[0x14];
    float researchCostBase[3];   // yearly: research, projects, facilities
    uint16_t researchSlots;      // the day's research slots
    uint16_t activeProjects;     // projects the research pass found active
    float researchPoints;        // the day's research points
    uint8_t reserved5BA8[4];
    float dayProjectProgress;
    float unpaidResearch;        // the day's research spending that could not be paid
    float programmeCountdown[3]; // days left to develop each special programme
    uint8_t reserved5BC0[12];
    float alertlevel;
    float techlevel;
    uint32_t technologyFlags;    // bits set by technology effects 200..231
    uint8_t reserved5BD8[8];
    float unitCosts[3];          // the forces' yearly pay, upkeep and intelligence costs at full rates
    uint8_t reserved5BEC[12];
    float intelligenceItem;      // a yearly intelligence cost item
    uint16_t programmeReady[3];  // special programmes developed and ready to build
    uint16_t programmeBuilt[3];
    uint16_t programmeEnabled;   // builds need a count above 0
    uint8_t reserved5C0A[2];
    float programmeLevel[3];     // 0..1
    float programmeSpending;     // the day's spending on special programmes
    uint8_t reserved5C1C[0x10];
    int32_t landTallies[6];      // losses (three), gains (three)
    uint8_t reserved5C44[0x18];
    float militaryLosses[3];
    uint8_t reserved5C68[8];
    float militaryLossFourth;
    uint8_t reserved5C74[4];
    float casualties[4];
    float prodefficiency;
    uint8_t reserved5C8C[4];
    ProductRecord products[kProductCount];
    // Stock items by weapon group (0 area weapons, 2 restricted, 3 others): in reserve and
    // loaded aboard, for carriers and for bases, and the lots produced.
    int32_t stockInReserve[4];
    int32_t stockLoaded[4];
    int32_t baseStockInReserve[4];
    int32_t baseStockLoaded[4];
    int32_t stockProduced[4];
    int32_t baseStockProduced[4];
    float facilityLossTotal;     // value of fixed installations lost (the booked share aside)
    RegionSet refusedEntries;    // owners whose hexes refused the entry of this region's units
    RegionMilitary military;     // the military's figures (kept in the record's spare room)
    uint8_t reserved6630[0xD8 - sizeof(RegionMilitary)];
    uint16_t armyCounters[2];
    uint8_t reserved670C[6];
    uint16_t builtUnits;
    uint16_t unitsPerCategory[kUnitCategorySlots];
    uint16_t agentCount;
    uint16_t groupMembers[32];   // region ids this region absorbs when groups merge
    uint8_t reserved6764[0x54];
    float regard[256];
    float trust[256];
    float grievance[256];
    RegionDailyWork work;
    uint8_t reserved77DC[0xC00 - sizeof(RegionDailyWork) - 0x400];
    int32_t scoreAgainst[256];   // each region's score against this one
    RegionSet provocation[5];    // two noticed sets, attacked-by (index 3), ...
    // Treaty sets mirrored toward the partner, for the kinds mirroredTreatySet accepts.
    RegionSet mirroredTreaties[5];
    uint32_t keyHexes[3];        // packed hex per key-hex kind 0..2
    uint8_t opinions[3];         // 100 when a game starts
    uint8_t reserved8107[0x11];
    uint8_t influence[4];
    float influenceval[4];
    float dailyRatingTally;
    float dailyIntegrityChange;
    uint8_t reserved8134[8];
    float dailyCivApprovalChange;
    float dailyMilApprovalChange;
    uint8_t reserved8144[0x4C];
    uint16_t unitClassSerial[kUnitClassSlots];
    uint8_t reserved81BC[8];
    uint32_t commandCounter;     // low 24 bits of the next command id
    uint8_t reserved81C8[0xB8];
    int32_t dailyClearedValue;   // cleared after every daily update
    uint8_t reserved8284[0x200 - 0x1C];
    float capitalCandidatePopulation;
    float popularity;            // the ruler's popularity (0..1); softens an election loss
    float indicatorA;            // two daily warnings copied by the economy accounting:
    float indicatorB;            // above 1 means a warning
    int32_t snapshotLand;        // land-hex count at the day's snapshot
    uint32_t capitalCandidate;   // the day's capital candidate (packed hex; 0 = none) and
                                 // its population above, found by the day's hex pass
    uint32_t notableHex;         // the day's notable urban hex (packed; 0 = none), by the hex pass
    // The day's loan figures, added up by the loan servicing and cleared each day.
    float loansLentToday;        // principal this region has lent out
    float debtRepaidAtEnd;       // principal of its loans repaid at their end (state 0)
    float debtRollingOver;       // principal of its roll-over loans (states 1 and 2)
    float interestPaidToday;
    float interestReceivedToday;
    float missedPaymentsToday;
    float victoryScores[6];      // scores 4..9 of the victory conditions; they only grow
    int32_t techRank;            // 1 + the live regions with a higher technology level
    uint32_t worldFlags;         // kWorldFavour
    uint8_t reserved84BC[0x46C - 0x200 - 0x38];
    int16_t editsInFlight;
    uint8_t reserved86F2[0x46];
    int32_t dayOwnedHexChange;
    int32_t dayLandHexChange;
    uint8_t reserved8740[4];
    float dayPopulationTally;
    uint8_t reserved8748[12];
    // Total population: civilian population + army in units + the reserve pool of the day,
    // which is the population living on the region's hexes (the day's hex base population).
    float totalPopulation;
    float hexBasePopulation;     // the day's sum over the owned hexes
    float armyInUnits;           // the day's work area
    // The daily economy's own values.
    float supplySatisfaction;    // the supply-satisfaction index (near 1)
    float generalRatings[2];     // two general ratings, normally 0..1
    float baseMultiplier;        // scales the base GDP per head into the GDP target
    uint8_t reserved8770[12];
    float researchEfficiency;
    float dayImportValue;        // money, cleared with the daily accumulators
    float dayExportValue;
    float daySurplusValue;       // the product surplus and deficit measured today, valued: yearly rates
    float dayDeficitValue;
    float dayMarketSales;        // the day's world-market sales income and purchase spending
    float dayMarketPurchases;
    float dayTradeReceipts;      // the day's settled trade receipts and payments
    float dayTradePayments;
    float overdraftInterest;     // yearly
    float yearlyBirths;
    float yearlyDeaths;
    uint8_t reserved87AC[0x98];
    uint32_t nextElectionDay;    // day number; 0 = no election scheduled
    float postTables[4][6];      // per cabinet post; a game starts them at 0, 0.5, 0.5 and 0
    char playerName[16];
    RegionSet accessBlocked;     // owners whose hexes its units may not enter, whatever else allows it
    uint32_t rallyHex;           // packed hex its units rally to; 0 = not chosen yet
    uint8_t unrest;              // unrest, raised by the loss of key hexes and lowered by their capture
    uint8_t reserved88DD[0x1B];
    uint32_t playerSlot;         // 0 = no slot
    uint16_t lobbyValue;         // the 16-bit government setting chosen in the lobby
    uint8_t musictrack;
    uint8_t reserved88FF;
    uint8_t partyNameChoice[4];
    float religions[12];         // share of each religion (REGIONRELIGIONS)
    uint8_t reserved8934[0x1C];
    float pendingReserveCost;    // manpower of switch-ons issued but not yet simulated

    // A region that takes part in the game: its slot is used and it is not eliminated.
    bool isLive() const { return status != kRegionEmpty && status != kRegionEliminated; }

    // Daily passes over one region, run by the day sequencer in its fixed order.
    void clearDailyAccumulators();
    void statusChangeNews(World& world);
    void snapshotDailyValues();
    void resetDailyTallies();
    void dailyIndexPass(World& world);
    void economyAccounting(World& world);
    void closeExpenseBlock();
    void productionPass(World& world);
    void productStockPass(World& world);
    void productMarketPass(World& world);
    void populationPass(World& world);
    void treasuryPass(World& world);
    // The military budget of the year as the budget charges it (pay, operations, intelligence
    // and preparedness of the simulated block), into work.militaryBudget.
    void updateMilitaryBudget();
    void gdpPass(World& world);
    // Budget figures of one block: 0 immediate, 1 simulated.
    void computeIncome(World& world, int blockIndex);
    // The block's income and expense totals of the year as computeIncome writes them, from
    // its rates, revenues and the region's costs as they stand.
    float yearlyIncome(int blockIndex) const;
    float yearlyExpenses(int blockIndex) const;
    void computeSocialCosts(const World& world);
    void updatePreparednessCost(int blockIndex);
    // Figures the budget screens and the daily passes share ("block": 0 immediate, 1 simulated).
    float blockAverage(int blockIndex) const;        // the tax burden
    float sumCategoryValues() const;                 // mean of the immediate social spending rates
    float costTimesRate(int blockIndex) const;       // military operations
    float intelligenceCost(int blockIndex) const;
    float agentCost() const;
    float weightedRates(int blockIndex) const;       // research
    float productValue(int i, int blockIndex) const; // social service i; all eight for i < 0
    float worldMarketDues(bool force) const;
    float gdpScaledCost() const;
    float steppedGdpCost(int n) const;
    // Losses and gains reported by the military simulation.
    void addLand(int n, bool countsAsLand);
    void addMilitaryLosses(float amount);
    void addCasualties(float amount);
    // The end of a simulated command run: one edit fewer in flight; with none left the
    // simulated block is copied over the immediate one.
    void finishSimulatedEdit();
    // A diplomatic event's effect on the ratings: m is its size and sign (good > 0), a to e
    // weigh it on world standing, diplomatic standing, civil approval, military approval and
    // resentment abroad.
    void adjustRatings(World& world, float m, float a, float b, float c, float d, float e);
    // Peace with other (leaves the at-war set and ends the alliance kinds) and alliance with
    // other, in one block copy; quiet posts no news and moves no ratings.
    void leaveRelationSet(World& world, bool simulatedCopy, int other, bool quiet);
    void joinRelationSet(World& world, bool simulatedCopy, int other, bool quiet);
    // The packed hex of a key-hex kind 0..2 into result (0 when none): the region's key
    // structure of that kind nearest its capital; kind 0 falls back to the capital.
    void keyHex(World& world, uint32_t& result, int kind);
    // Ends the region: its bit and treaties leave every other region, and the game ends
    // (outcome A) when one region remains, or the local player is out (outcome B).
    void eliminate(World& world, uint32_t outcomeA, uint32_t outcomeB);

    // The mirrored set of a treaty kind (13, 14, 15, 18 or 30); none for other kinds.
    RegionSet* mirroredTreatySet(int kind);
    const RegionSet* mirroredTreatySet(int kind) const;
    RegionBlock& block(bool simulatedCopy) { return simulatedCopy ? simulated : immediate; }
    // The ruler's name and the region's name as shown (shared buffers, valid until the
    // next call of the same function).
    const char* leaderName() const;
    const char* leaderName(const World& world) const;
    // The ruler the region has while no person leads it: its leader's name, marked "AI - "
    // in a network game, where a region without a leader (leader 0: one a person led, as a
    // saved game keeps it) or whose leader is not known reads "AI"; outside a network game
    // such a region reads "" (shared buffer, as leaderName's).
    const char* computerLeaderName(const World& world) const;
    const char* displayName() const;
    // The region's short name (the region-text table's second text), else its display name.
    const char* shortName() const;
    // Whether a person leads the region, as the ruler's name tells it: in a network game the
    // person of its player slot, until the slot changes hands (a player who left gives it up
    // at once; the region's status follows when the hand-over's command runs) or the region
    // goes to a computer player; otherwise its status.
    bool ledByPerson(const World& world) const;

    // Command handlers run by the executor (flag 0 immediate, 1 simulated).
    // The loans' simulated runs end their edit themselves (finishSimulatedEdit): the finance
    // review runs them straight after raising the counter on its own.
    void takeLoan(World& world, int flag, uint32_t loanId, uint32_t termMonths);
    // The simulated run says whether it paid the loan back.
    bool repayLoan(World& world, int flag, uint32_t loanId);
    void setGovType(int flag, uint32_t govType);
    void setWorldMarketMembership(World& world, int flag, uint32_t join);

    // Loans from the world money market: the most the region can borrow now, and the
    // yearly rate a new loan of the given term gets.
    float creditLimit() const;
    float loanRate(const World& world, int termMonths) const;
    // A twelve-month loan is on offer: no loan taken and no repayment asked for today (the
    // given block's flag word), a rate below 0.5, a credit rating above 0.1, a credit limit
    // of at least 10,000,000 and a game set up with loans.
    bool loanOffered(const World& world, uint32_t blockFlags) const;
    void adjustBlockByte(int flag, uint32_t index, int32_t amount);
};
#pragma pack(pop)

static_assert(sizeof(Region) == 35156);
static_assert(offsetof(Region, index) == 0x0004);
static_assert(offsetof(Region, textRow) == 0x0008);
static_assert(offsetof(Region, govtype) == 0x000C);
static_assert(offsetof(Region, playeraistance) == 0x000F);
static_assert(offsetof(Region, regionname) == 0x0010);
static_assert(offsetof(Region, landHexCount) == 0x0018);
static_assert(offsetof(Region, id) == 0x001C);
static_assert(offsetof(Region, rulingParty) == 0x0038);
static_assert(offsetof(Region, politic) == 0x003C);
static_assert(offsetof(Region, worldavail) == 0x0040);
static_assert(offsetof(Region, scenarioFlags) == 0x0048);
static_assert(offsetof(Region, armsavail) == 0x0050);
static_assert(offsetof(Region, partySupport) == 0x0054);
static_assert(offsetof(Region, fanaticism) == 0x0064);
static_assert(offsetof(Region, leader) == 0x006A);
static_assert(offsetof(Region, immediate) == 0x0088);
static_assert(offsetof(Region, simulated) == 0x2D5C);
static_assert(offsetof(Region, furtherRating) == 0x5A30);
static_assert(offsetof(Region, treatyintegrity) == 0x5A3C);
static_assert(offsetof(Region, civapproval) == 0x5A44);
static_assert(offsetof(Region, crimerate) == 0x5A68);
static_assert(offsetof(Region, loyalty) == 0x5A74);
static_assert(offsetof(Region, civilianPopulation) == 0x5A88);
static_assert(offsetof(Region, poptotalarmy) == 0x5A90);
static_assert(offsetof(Region, migrantOutflow) == 0x5AA0);
static_assert(offsetof(Region, treasury) == 0x5AB8);
static_assert(offsetof(Region, loanDebt) == 0x5AC4);
static_assert(offsetof(Region, loanCounter) == 0x5AD0);
static_assert(offsetof(Region, nationaldebtgdp) == 0x5AD4);
static_assert(offsetof(Region, yearlyIncomeItem) == 0x5AE4);
static_assert(offsetof(Region, socialCosts) == 0x5B24);
static_assert(offsetof(Region, gdp) == 0x5B64);
static_assert(offsetof(Region, gdpc) == 0x5B68);
static_assert(offsetof(Region, inflation) == 0x5B78);
static_assert(offsetof(Region, researchCostBase) == 0x5B94);
static_assert(offsetof(Region, researchSlots) == 0x5BA0);
static_assert(offsetof(Region, programmeCountdown) == 0x5BB4);
static_assert(offsetof(Region, alertlevel) == 0x5BCC);
static_assert(offsetof(Region, programmeReady) == 0x5BFC);
static_assert(offsetof(Region, unitCosts) == 0x5BE0);
static_assert(offsetof(Region, intelligenceItem) == 0x5BF8);
static_assert(offsetof(Region, landTallies) == 0x5C2C);
static_assert(offsetof(Region, militaryLosses) == 0x5C5C);
static_assert(offsetof(Region, militaryLossFourth) == 0x5C70);
static_assert(offsetof(Region, casualties) == 0x5C78);
static_assert(offsetof(Region, prodefficiency) == 0x5C88);
static_assert(offsetof(Region, products) == 0x5C90);
static_assert(offsetof(Region, stockInReserve) == 0x65AC);
static_assert(offsetof(Region, armyCounters) == 0x6708);
static_assert(offsetof(Region, builtUnits) == 0x6712);
static_assert(offsetof(Region, unitsPerCategory) == 0x6714);
static_assert(offsetof(Region, agentCount) == 0x6722);
static_assert(offsetof(Region, regard) == 0x67B8);
static_assert(offsetof(Region, trust) == 0x6BB8);
static_assert(offsetof(Region, grievance) == 0x6FB8);
static_assert(offsetof(Region, work) == 0x73B8);
static_assert(offsetof(Region, provocation) == 0x7FB8);
static_assert(offsetof(Region, influence) == 0x8118);
static_assert(offsetof(Region, influenceval) == 0x811C);
static_assert(offsetof(Region, dailyRatingTally) == 0x812C);
static_assert(offsetof(Region, dailyCivApprovalChange) == 0x813C);
static_assert(offsetof(Region, unitClassSerial) == 0x8190);
static_assert(offsetof(Region, commandCounter) == 0x81C4);
static_assert(offsetof(Region, dailyClearedValue) == 0x8280);
static_assert(offsetof(Region, scoreAgainst) == 0x7BB8);
static_assert(offsetof(Region, capitalCandidate) == 0x847C);
static_assert(offsetof(Region, loansLentToday) == 0x8484);
static_assert(offsetof(Region, worldFlags) == 0x84B8);
static_assert(offsetof(Region, editsInFlight) == 0x86F0);
static_assert(offsetof(Region, dayOwnedHexChange) == 0x8738);
static_assert(offsetof(Region, dayLandHexChange) == 0x873C);
static_assert(offsetof(Region, dayPopulationTally) == 0x8744);
static_assert(offsetof(Region, totalPopulation) == 0x8754);
static_assert(offsetof(Region, armyInUnits) == 0x875C);
static_assert(offsetof(Region, reserved8770) == 0x8770);
static_assert(offsetof(Region, nextElectionDay) == 0x8844);
static_assert(offsetof(Region, playerName) == 0x88A8);
static_assert(offsetof(Region, accessBlocked) == 0x88B8);
static_assert(offsetof(Region, rallyHex) == 0x88D8);
static_assert(offsetof(Region, playerSlot) == 0x88F8);
static_assert(offsetof(Region, religions) == 0x8904);
static_assert(offsetof(Region, musictrack) == 0x88FE);
static_assert(offsetof(Region, partyNameChoice) == 0x8900);

// A region's figures that stand for one day's total and that the simulation clears as each
// wake starts, to gather them again only at the day's end (the loans' interest and payments
// missed, each product's trade abroad): as the last finished day left them, which the
// screens show all the next day. The world keeps a copy per region beside the region
// records (World::finishedDay), neither saved nor part of the state hash.
struct FinishedDayFigures {
    float interestPaid = 0.0f;
    float missedPayments = 0.0f;
    float tradedQuantity[kProductCount] = {};   // sold (above 0) or bought (below 0)
    float tradedValue[kProductCount] = {};
};

// A region that takes part in the game (its slot is used and it is not eliminated), and
// one that a person or a computer player leads; neither for no region.
inline bool isLive(const Region* region) { return region && region->isLive(); }
inline bool isPlaying(const Region* region)
{
    return region && (region->status == kRegionHuman || region->status == kRegionComputer);
}
// The next id of the region's command numbering: its counter one on, the region index in
// the top 8 bits and the counter below. Every record numbered by a region (commands, units
// made, loans taken, links laid) takes its id from here.
uint32_t nextCommandId(Region& region);
