// Game files and talk without the screens: loading, quitting with a backup, file lists,
// chat lines and the console codes.
#include "game/game_files.h"

#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "game/session_stop.h"
#include "net/chat.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/forces_file.h"
#include "world/game_options.h"
#include "world/game_outcome.h"
#include "world/map_file.h"
#include "world/peer_session.h"
#include "world/region.h"
#include "world/saved_game.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"
#include "screens/screen_state.h"

namespace {

constexpr size_t kChatLineMax = 111;
const char* const kChatGroupLabels[6] = {"All", "Allies", "Others", "Enemies", "Group", "Self"};

bool networkGame(World& world)
{
    return world.networkSession || peerSession().sessionActive;
}

} // namespace

HRESULT loadGame(World& world, const char* name, const char* folder)
{
    // Taken whole: a name cut short would be another file's.
    const std::string kept = name ? name : "";
    GameApp& app = gGameApp;
    if (app.mode == kAppGameRunning) {
        resetSelectionState();
        setGameSpeed(world, 0, true, gGameOptions);
        stopSession(world, app);
        releaseWorldTables(world);
        writeOptionsFiles(gGameOptions, gRegistrySettings.optionsFile.c_str());
    }
    if (kept.empty())
        return E_FAIL;
    return loadSavedGame(world, kept.c_str(), folder, 0);
}

void quitWithBackup(World& world)
{
    if (!gRegistrySettings.has(settings_flag::MapeditNoAutoBackup)) {
        if (failed(saveMap(world, "BACKUPS\\AUTOBACKUPQ")))
            writeLog(gAppWindow, "Backup map not written\n");
        writeForcesFile("BACKUPS\\AUTOBACKUPQ");
    }
    plat::postMessage(plat::WM_CLOSE);
}

std::string lookupFileListName(const std::string& name)
{
    for (uint32_t i = 0; i < fileTextCount(); ++i) {
        const TextPair* pair = fileTextAt(i);
        const char* file = pair ? recordText(pair->first) : nullptr;
        if (file && name == file) {
            const char* shown = recordText(pair->second);
            return shown ? shown : name;
        }
    }
    return name;
}

int fillFileList(const char* folder, std::vector<FileListRow>& rows, const char* prefix, const char* extension,
                 bool plain)
{
    rows.clear();
    const std::string ext = extension ? extension : "";
    const std::string pattern = std::string(prefix ? prefix : "") + "*" + ext;
    for (const std::string& name : plat::listFolder(folder ? folder : "", pattern)) {
        FileListRow row;
        row.data = name;
        if (!ext.empty() && row.data.size() >= ext.size())
            row.data.resize(row.data.size() - ext.size());
        // A picked row's name goes back into a path and the 100-byte name of the session:
        // hidden files and names that are not plain or too long are not offered.
        if (name.front() == '.' || !plat::isPlainFileName(row.data, kFileListNameMax))
            continue;
        row.value = int(rows.size()) + 1;
        row.text = lookupFileListName(row.data);
        row.flags = plain ? 0 : 0x200001;
        rows.push_back(std::move(row));
    }
    return int(rows.size());
}

uint32_t& storedChatMask()
{
    static uint32_t mask = 0;
    return mask;
}

uint32_t chatRecipients(World& world, int group)
{
    group = group > 5 ? 5 : (group < 0 ? 0 : group);
    uint32_t allied = 0, atWar = 0;
    if (const Region* local = world.region(int(world.state.localRegion)))
        for (int slot = 0; slot < 32 && slot < kPlayerSlotCount; ++slot) {
            const int region = world.playerSlots[slot].region;
            if (local->immediate.allied.has(unsigned(region)))
                allied |= 1u << slot;
            if (local->immediate.atWar.has(unsigned(region)))
                atWar |= 1u << slot;
        }
    switch (group) {
    case 0:
        return 0xFFFFFFFFu;
    case 1:
        return allied;
    case 2:
        return ~(allied | atWar);
    case 3:
        return atWar;
    case 4:
        return storedChatMask();
    default: {
        const uint32_t slot = peerSession().localSlot;
        return slot < 32 ? 1u << slot : 0;
    }
    }
}

namespace {
std::string chatLabel(int group)
{
    return std::string("(") + kChatGroupLabels[group > 5 ? 5 : (group < 0 ? 0 : group)] + ") ";
}
} // namespace

int32_t chatLineRoom(int group) { return int32_t(kChatLineMax - chatLabel(group).size()); }

void sendChatLine(World& world, int group, const char* text)
{
    if (!text || !*text)
        return;
    group = group > 5 ? 5 : (group < 0 ? 0 : group);
    // What the packet cannot hold goes shortened at a word (sendChat).
    const std::string line = chatLabel(group) + text;
    const CChatMsg message(int32_t(peerSession().localSlot), chatRecipients(world, group), line.c_str());
    sendChat(message);
}

bool runConsoleCommand(World& world, const char* line)
{
    if (!line)
        return false;
    static const char* const kCodes[] = {
        "nrorw yzkafvoxogm", "zthnj jajofqngjwm", "vapun izmvuis",   "vqgwy xhdcmbxdxci", "hqqor ffdmordl",
        "ysftk pccetadbym",  "drpis gmukkjkoz",   "ibqmq zhwzyma",   "axjwu zxxlhe",      "hkcuy vxbhps",
        "dusbz bbjnzhwjdyt", "genli micrtidecvrqt", "nviqi vpgidywamx", "rplxc kxqskwiua", "vjbmn tznzifbl",
        "fgcxs i=qy9",       "oqvlx udzmph",      "sgrcj pdojdvla",
    };
    int code = -1;
    for (int i = 0; i < int(std::size(kCodes)); ++i)
        if (std::strcmp(line, kCodes[i]) == 0) {
            code = i;
            break;
        }
    if (code < 0)
        return false;
    // The codes change the shared world directly: never in a network game.
    if (networkGame(world)) {
        writeLog(gAppWindow, "Console codes are not available in a network game\n");
        return true;
    }
    GameSetupHead& head = world.setup.head;
    if (code == 0) {
        head.ruleFlags |= kRuleConsoleCodes;
        return true;
    }
    if (!(head.ruleFlags & kRuleConsoleCodes))
        return true;
    const plat::Lock lock(world.worldLock);
    Region* local = world.region(int(world.state.localRegion));
    auto toggle = [](uint32_t& word, uint32_t bit) { word ^= bit; };
    switch (code) {
    case 1: toggle(gGameOptions.flags3, 0x10); break;
    case 2: toggle(gGameOptions.flags3, 0x8); break;
    case 3: toggle(gGameOptions.flags3, 0x10000000); break;
    case 4: toggle(gGameOptions.flags3, 0x8000000); break;
    case 5:
        world.state.gameOutcome = 1;
        if (world.state.localRegion < 256)
            world.state.winningSet[world.state.localRegion >> 5] |= 1u << (world.state.localRegion & 31);
        postEventNotice(kEventWon);
        break;
    case 6:
        // The satellite programmes: one more ready and one more built of each kind, one more
        // ordered in both of the region's blocks, and full coverage.
        if (local)
            for (int i = 0; i < 3; ++i) {
                local->programmeReady[i] = uint16_t(local->programmeReady[i] + 1);
                local->programmeBuilt[i] = uint16_t(local->programmeBuilt[i] + 1);
                for (RegionBlock* block : {&local->immediate, &local->simulated})
                    if (block->categoryBytes[i] < 255)
                        block->categoryBytes[i] = uint8_t(block->categoryBytes[i] + 1);
                local->programmeLevel[i] = 1.0f;
            }
        break;
    case 7:
        if (local) local->treasury += 1e10f;
        break;
    case 8: toggle(gGameOptions.flags3, 0x20); break;
    case 10: toggle(gGameOptions.flags0, 0x20000); break;
    case 11:
    case 12:
        if (local) {
            const float value = code == 11 ? 0.0f : 1.0f;
            local->domsubsidyrating = local->worldintegrity = local->diplomaticRating = value;
        }
        break;
    case 13:
        if (local) local->techlevel += 1.0f;
        break;
    case 16:
    case 17: {
        // A war declared through the game's own command, in the aggressor's name (single
        // player only, as every code). The draw is seeded by the game's own clock rather than
        // the wall clock.
        const int n = int(world.state.highestRegionIndex);
        const uint32_t t = world.state.minuteCounter;
        const int target = int(world.state.localRegion);
        auto declareWar = [&world](int from, int against) {
            GameCommand command;
            initCommandHeader(world, command, kCmdDeclareWar);
            command.region = uint8_t(from);
            command.a0 = uint32_t(against);
            issueCommand(world, command, true);
        };
        for (int k = 0; n > 0 && k < n; ++k) {
            const int a = int((t + uint32_t(k)) % uint32_t(n));
            const Region* A = world.region(a);
            if (code == 17) {
                // Another live region, not yet at war with the local player, declares war on it.
                if (a == target || !A || !A->isLive() || !local || local->simulated.atWar.has(unsigned(a)))
                    continue;
                declareWar(a, target);
                break;
            }
            const int b = int((head.randomId + t + 2u * uint32_t(k)) % uint32_t(n));
            const Region* B = world.region(b);
            if (a == b || !A || !B || !A->isLive() || !B->isLive() || A->simulated.atWar.has(unsigned(b)))
                continue;
            declareWar(a, b);
            break;
        }
        break;
    }
    default:
        // The second satellite counts, the computer players' start state and the technologies'
        // progress have no values of the model to act on.
        break;
    }
    return true;
}
