// The start-of-game set-up of the local player's view.
#include "game/game_start.h"

#include <cstring>
#include <string_view>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/text_chars.h"
#include "game/sys_commands.h"
#include "game/session.h"
#include "game/setup_hooks.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "world/game_setup.h"
#include "world/scenario.h"
#include "world/saved_game.h"
#include "sim/world_validation.h"
#include "display/popups.h"
#include "mapview/map_view.h"
#include "nation/news.h"
#include "nation/world_ranking.h"
#include "screens/game_screen.h"
#include "screens/key_lock.h"
#include "screens/screen_state.h"
#include "screens/tips.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/world.h"

int startOfGameSetup(World& world, GameOptions& options)
{
    WorldState& state = world.state;
    const int last = world.lastRegionIndex();
    if (state.gameType == 1) {
        for (int i = 1; i <= last; ++i) {
            const Region* r = world.region(i);
            if (r && r->status == kRegionHuman) {
                state.localRegion = uint32_t(i);
                restoreGameScreen();
                return 0;
            }
        }
        state.localRegion = 0;
        return 1;
    }
    restoreGameScreen();
    computeWorldSupportRanking(world);
    computeWorldSupportRanking(world);
    if (const Region* local = world.region(int(state.localRegion))) {
        if (local->immediate.capitalx != 0 || local->immediate.capitaly != 0)
            world.setCursorHex(local->immediate.capitalx, local->immediate.capitaly);
    }
    theMapView().centreOnHex(state.cursorX, state.cursorY);

    // The tip of the day (its option bit is on by default), outside network games and
    // unless the screens hold it back.
    if ((options.flags3 & optFlags3::bnotipshow) && !gKeyLock && !world.networkSession) {
        int tip = options.nexttipofday + 1;
        // The number comes from the options file: anything outside the table starts again at 1.
        if (tip < 1 || tip >= kTipCount || !recordText(gTips[tip].text) || !*recordText(gTips[tip].text))
            tip = 1;
        options.nexttipofday = tip;
        openScreenPopup("POP_TIP", kPopupCentred);
    }

    if (const int opening = state.openingNewsTemplate) {
        const NewsTemplate* tmpl = newsTemplate(opening);
        const char* text = tmpl ? recordText(tmpl->bodies[0]) : nullptr;
        // A text with "(" in its twelfth place introduces the region's own opening text.
        // No scenario section gives regions such a text, so that news has nothing to show.
        const bool wantsRegionText = text && std::strlen(text) > 11 && text[11] == '(';
        if (!wantsRegionText) {
            const int local = int(state.localRegion);
            const uint32_t none[4] = {};
            createNewsItem(world, local, true, opening, local, nullptr, none, 0, 0);
        }
        state.openingNewsTemplate = 0;
    }
    return 1;
}

HRESULT startScenarioOrGame(World& world, SessionOptions& options)
{
    GameApp& app = gGameApp;
    // The record may have come from a peer: its name is cut inside its bytes.
    options.name[sizeof options.name - 1] = '\0';
    app.scenarioSource = options.source;
    const bool hosting = gNetStage.isHost && world.networkSession && gNetStage.sessionActive;

    if (options.flags & kSessionSavedGame) {
        // The name becomes part of a path.
        if (!plat::isPlainFileName(options.name, sizeof options.name - 1)) {
            writeLog(gAppWindow, "Saved game refused (not a plain file name): %s\n", options.name);
            return E_FAIL;
        }
        // A saved game that does not read leaves the world, and the lobby's game and players,
        // as they were.
        const HRESULT read = loadMultiplayerSave(world, options.name);
        if (succeeded(read)) {
            // The region this machine's player led in it (each machine's copy names its own)
            // is the region chosen, which the lobby's region list lights and "Lead this
            // region" takes: on the host that picked it and on every joiner it reached.
            screenState().selection.selectedRegion = int32_t(world.state.localRegion);
        }
        if (succeeded(read) && hosting) {
            gNetStage.clearAllReady();
            // A player that says it lacks this saved game is not ready for it until it has a copy.
            gNetStage.setSetupGame(options.name);
        }
        return read;
    }
    if (hosting) {
        gNetStage.clearAllReady();
        gNetStage.setSetupGame("");
    }

    world.allocateForMap();
    const HRESULT loaded = loadScenario(world, options.name, 1, true, app.gameType, options.source);
    if (app.mode == kAppMapEditor) {
        if (succeeded(loaded))
            validateWorldAtStart(world, false, gGameOptions);
        world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    }
    mergeRegionGroups(world);
    if (!world.networkSession) {
        const Region* region = world.findRegionById(world.setup.head.defaultregion);
        if (region && region->index != 0)
            world.state.localRegion = region->index;
    }
    return loaded;
}

HRESULT applyGameSetup(World& world, SessionOptions& options, const char* name, bool savedGame, uint8_t source)
{
    // A saved game's name is its file's, which a cut would make another's: one longer than the
    // options hold is refused (the options stay as they were).
    if (savedGame && name && std::strlen(name) > sizeof options.name - 1) {
        writeLog(gAppWindow, "Saved game refused (its name is longer than %zu bytes): %s\n", sizeof options.name - 1, name);
        return E_FAIL;
    }
    std::memset(options.name, 0, sizeof options.name);
    // A scenario's name is cut as the set-up has always cut it, between characters.
    if (name) {
        const std::string_view given(name);
        const size_t kept = savedGame ? given.size() : wholeCharsWithin(given, 31);
        std::memcpy(options.name, name, kept);
    }
    options.flags &= ~(kSessionSavedGame | kSessionApplied | kSessionStarted);
    if (savedGame)
        options.flags |= kSessionSavedGame;
    options.source = source;
    const HRESULT result = startScenarioOrGame(world, options);
    if (failed(result))
        return result;
    // The person's own choices stand over the scenario's before the peers take the set-up.
    if (!savedGame)
        applyChosenSetup(world.setup.head);

    if (world.networkSession && gNetStage.sessionActive) {
        // The peers take the set-up, then the name of the game, then the order to load it.
        gNetStage.sendTo(&world.setup.head, 0, false, 0, nullptr);
        gNetStage.sendTo(&options, 0, false, 0, nullptr);
        SysCommand command;
        initSysCommandHeader(world, command, kSysNewGameSetup);
        sendSystemCommand(command, {}, 0);
    }
    options.flags |= kSessionApplied | kSessionStarted;
    return result;
}
