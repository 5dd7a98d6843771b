// Start-up and shutdown order, the main loop and the main window's procedure.
#include "game/startup.h"

#include "ai/ai_thread.h"
#include "game/wiring.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "core/app_window.h"
#include "game/command_line.h"
#include "game/game_folder.h"
#include "game/host_search.h"
#include "game/run_status.h"
#include "world/user_files.h"
#include "world/dataload.h"
#include "core/files.h"
#include "core/log.h"
#include "core/textdb.h"
#include "game/session.h"
#include "game/session_messages.h"
#include "game/session_stop.h"
#include "world/settings.h"
#include "game/sys_commands.h"
#include "world/world.h"
#include "display/builder.h"
#include "display/display.h"
#include "display/fonts.h"
#include "display/drawing.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget_types.h"
#include "mapview/effects_layer.h"
#include "display/textures.h"
#include "platform/window.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/menu_map.h"
#include "screens/shell_screens.h"
#include "screens/tips.h"
#include "world/saved_game.h"
#include "game/script_runner.h"
#include "sound/sound_cues.h"
#include "sound/sound_system.h"

namespace {

LaunchOptions gLaunch;

// Window timers by id: period and the tick at which each is next due. Touched on the
// user-interface thread only.
struct WindowTimer {
    uint32_t period;
    uint32_t due;
};
std::map<uint32_t, WindowTimer> gTimers;

// System commands refused in full screen: size, move, minimise, maximise.
bool refusedInFullScreen(uintptr_t command) {
    const uintptr_t c = command & 0xFFF0;
    return c == 0xF000 || c == 0xF010 || c == 0xF020 || c == 0xF030;
}

// What the window system does with a message the procedure leaves alone.
intptr_t defaultWindowProc(uint32_t message, uintptr_t, intptr_t) {
    // Closing the window destroys it; a destroyed window ends the loop (and a search for the
    // host under way, which says so).
    if (message == plat::WM_CLOSE) {
        stopHostSearch();
        return mainWndProc(plat::WM_DESTROY, 0, 0);
    }
    return 0;
}

// What the game folder lacks, with how to start the game so that it finds it.
std::string startFromGameFolder(const std::string& fault) {
    return fault + "; start the game from its game folder (from the project's folder: cd data && ../build/dunmark)";
}

constexpr uint32_t kKeyEscape = 27;

int16_t lowWord(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t highWord(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

} // namespace

void setWindowTimer(uint32_t id, uint32_t periodMs) {
    gTimers[id] = WindowTimer{periodMs, plat::tickCount() + periodMs};
}

void killWindowTimer(uint32_t id) { gTimers.erase(id); }

uint32_t pollWindowTimer() {
    uint32_t wait = plat::kInfinite;
    const uint32_t now = plat::tickCount();
    for (auto& [id, timer] : gTimers) {
        // Wrapping tick arithmetic: due when the signed distance has run out.
        int32_t left = static_cast<int32_t>(timer.due - now);
        if (left <= 0) {
            plat::postMessage(plat::WM_TIMER, id, 0);
            timer.due = now + timer.period;
            left = static_cast<int32_t>(timer.period);
        }
        wait = std::min(wait, static_cast<uint32_t>(left));
    }
    return wait;
}

HRESULT initShell(const RegistrySettings& settings) {
    AppWindow& app = gAppWindow;
    app.shellStage = 0;
    plat::forceFloatMode();
    app.savedFloatMode = plat::floatModeWord();
    // A finer timer resolution is what the system gives already; the setting is kept.
    std::srand(plat::tickCount());
    app.displayWidth = static_cast<int32_t>(settings.gamerezX);
    app.displayHeight = static_cast<int32_t>(settings.gamerezY);
    plat::setWindowProc(mainWndProc);
    if (gDisplay.startup(!settings.has(settings_flag::UseWindowed)) < 0) return E_FAIL;
    // The map view keeps the simulation's map effects from now on, whether or not a map has
    // been drawn yet.
    installMapViewEffects();
    app.deviceCursor = settings.has(settings_flag::UseHWCursor) ? 0 : 1;
    if (!settings.has(settings_flag::Nosoundinit)) gSoundSystem.init();
    loadFontTable();
    World& world = theWorld();
    world.initLocks();
    gNetStage.init(1);
    gLoaderTargets.options = &gGameOptions;
    // The base text databases, in this order; a missing one leaves its defaults. The
    // options come from the game folder's file and the person's own copy.
    readOptionsFiles(gGameOptions, settings.optionsFile.c_str());
    openDataFile(".INI", "Variables", true, nullptr, kSecLocalize);
    openDataFile(".CSV", "Styles");
    openDataFile(".CSV", "Hotkeys");
    openDataFile(".CSV", "MenuMap");
    openDataFile(".CSV", "Tipofday", true);
    readScreenTranslations();
    applySoundSettings();
    return S_OK;
}

int readScreenTranslations() {
    int read = 0;
    for (const char* name : {"LocalText-GUI", "LocalText-START"}) {
        const std::string folder = "Localize\\" + textDbLanguage() + "\\";
        TextDbReader reader;
        if (failed(openTextDb(reader, name, folder.c_str(), ".CSV"))) {
            writeLog(gAppWindow, "Texts: %s%s.CSV could not be read; the screens keep their own texts\n",
                     folder.c_str(), name);
            continue;
        }
        // A file without its section header is not the translation file it should be: none
        // of it is taken.
        if (std::string_view(reader.buffer.get(), reader.size - 1).find("&&GUITRANS") == std::string_view::npos) {
            writeLog(gAppWindow, "Texts: %s%s.CSV has no GUITRANS section; the screens keep their own texts\n",
                     folder.c_str(), name);
            continue;
        }
        // Translations are texts of the screens: the file may hold nothing else (another
        // section is read past with a log line, an include is refused).
        reader.conditionMask = 0;
        reader.ownSections = {kSecGuiTrans};
        readDataSections(reader, 0);
        ++read;
    }
    return read;
}

void loadFontTable() {
    releaseFontTable();
    // The FONTS section fills the slots; the device makes the fonts' buffers when it exists.
    openDataFile(".FONT", "FONTINFO", true, "FONTS\\");
    createAllTextBuffers();
}

namespace {

// The desktop of the screen builder: the builder screen hangs below it.
Cobjects* gBuilderDesktop = nullptr;

void quitBuilderProgram() {
    releasePictures();
    closeMusicStream();
}

void startBuilderShell() {
    AppWindow& app = gAppWindow;
    GameApp& game = gGameApp;
    loadInterfaceTextures();
    if (app.deviceCursor != 0) {
        setHardwareCursorImage();
        showDeviceCursor();
    }
    game.mode = kAppMenus;
    auto* desktop = new Cobbox();
    desktop->obRect[2] = gDisplay.backBufferWidth > 0 ? gDisplay.backBufferWidth : app.displayWidth;
    desktop->obRect[3] = gDisplay.backBufferHeight > 0 ? gDisplay.backBufferHeight : app.displayHeight;
    gBuilderDesktop = desktop;
    game.currentScreen = desktop;
    game.tooltipPanel = findScreen("TOOLTIP");
    builderState().quitProgram = &quitBuilderProgram;
    if (!openBuilder(desktop)) {
        std::fprintf(stderr, "dunmark: the builder screen BUILDERX cannot be read\n");
        plat::postMessage(plat::WM_CLOSE);
    }
    setWindowTimer(kShellTimerId, kShellTimerMs);
    app.shellStage = 3;
}

void releaseBuilderShell() {
    if (gBuilderDesktop == nullptr) return;
    releaseBuilder();
    closeTransientPopups();
    if (gGameApp.currentScreen == gBuilderDesktop) gGameApp.currentScreen = nullptr;
    destroyWidget(gBuilderDesktop);
    gBuilderDesktop = nullptr;
}

} // namespace

void startShell(const RegistrySettings& settings, const LaunchOptions& launch) {
    AppWindow& app = gAppWindow;
    GameApp& game = gGameApp;
    gLaunch = launch;
    game.networkMode = launch.networkMode;
    game.mapEditor = launch.mapEditor;
    if (launch.builder) {
        startBuilderShell();
        return;
    }
    if (app.deviceCursor != 0) hideDeviceCursor();
    // A scripted run goes straight to its screens.
    if (launch.networkMode == 0 && !launch.mapEditor && launch.scriptFile.empty()) showSplash();
    loadInterfaceTextures();
    game.tooltipPanel = findScreen("TOOLTIP");
    if (!launch.mapEditor) playIntroMusic();
    if (app.deviceCursor != 0) {
        setHardwareCursorImage();
        showDeviceCursor();
    } else {
        app.currentCursor = kCursorArrow;
    }
    if (!launch.mapEditor) {
        game.mode = kAppMenus;
        buildScreenCache();
        // A screen file cut short or damaged, or a screen the game cannot go on without, is
        // said now, as a missing file is, not met later as an empty menu or no game screen.
        bool damaged = false;
        if (const std::string fault = neededScreensFault(damaged); !fault.empty()) {
            failStart(kExitNoGameFolder, damaged ? fault : startFromGameFolder(fault));
            return;
        }
        if (const std::string missing = showStartScreen(); !missing.empty()) {
            failStart(kExitNoGameFolder, startFromGameFolder(startScreenFault(missing)));
            return;
        }
        setWindowTimer(kShellTimerId, kShellTimerMs);
        drainPendingMessages();
        app.shellStage = 3;
        if (launch.networkMode != kNetworkNone) startCommandLineSession(theWorld(), game);
        return;
    }
    game.mode = kAppMapEditor;
    buildScreenCache();
    startMapEditorSession(theWorld(), game);
    makeCurrentScreen(desktop().editor);
    app.shellStage = 1;
    showMainMenu();
    autosaveIfDue(theWorld(), true);
}

void shutdownShell(const RegistrySettings& settings) {
    // A window closed during a game ends the game's threads before anything they use goes.
    if (gGameApp.simThread || gGameApp.imageryThread || aiRoundParticipants() > 0) stopSession(theWorld(), gGameApp);
    const bool sound = !settings.has(settings_flag::Nosoundinit);
    if (sound) gSoundSystem.stopThread();
    releaseBuilderShell();
    releaseShellResources();
    // The tables read at start-up and the buffers the saved-game writer keeps between saves.
    releaseMenuMap();
    releaseTips();
    releaseGuiTranslations();
    releaseSaveBuffers();
    if (sound) gSoundSystem.shutdown();
    gNetStage.close();
    gDisplay.shutdown();
    theWorld().deleteLocks();
    killWindowTimer(kShellTimerId);
    closeLogFile(gAppWindow);
}

int showSplash() {
    Display& d = gDisplay;
    if (d.device == nullptr) return 0;
    clearBackBuffer(d);
    d.device->present();
    const plat::PixelFormat format = gRegistrySettings.has(settings_flag::Loadingbitshires) ? plat::kFormatA8R8G8B8
                                                                                             : plat::kFormatUnknown;
    // A picture that did not load is skipped.
    auto load = [&](const char* name) {
        Texture* t = Texture::constructScaled(d, name, format, 1.0f);
        if (t != nullptr && t->texture == 0) {
            delete t;
            t = nullptr;
        }
        return t;
    };
    Texture* first = load("GRAPHICS\\PUBSPLASH.PNG");
    if (first != nullptr) runFadeTransition(d, 1, nullptr, 1500, first, nullptr);
    Texture* splash = load("GRAPHICS\\SPLASH.PNG");
    if (first != nullptr) gAppWindow.skipFlag = 0;
    if (splash != nullptr) {
        runFadeTransition(d, first != nullptr ? 2 : 1, first, 1500, splash, nullptr);
        pumpMessagesFor(gAppWindow, 1000);
    }
    delete first;
    if (Texture* box = load("GRAPHICS\\SPLASHBOX.PNG")) {
        runFadeTransition(d, 2, splash, 1500, box, nullptr);
        delete box;
    }
    delete splash;
    return 0;
}

int playIntroMusic() {
    playMusicLoop("Sounds\\Intro.MP3");
    return 0;
}

int runMainLoop() {
    plat::Message msg;
    uint32_t lastFrame = plat::tickCount() - kFrameCapMs;
    for (;;) {
        uint32_t wait = pollWindowTimer();
        // The lobby's slot table leaves at most once a frame, whatever the peers send.
        gNetStage.sendPendingSlotTable(plat::tickCount());
        if (gNetStage.slotTablePending()) wait = std::min(wait, kFrameCapMs);
        if (gAppWindow.active != 0 && !plat::peekMessage(msg, false)) {
            // Presenting waits for the display where the driver can; elsewhere the frames are
            // capped here, and the wait for the next one takes messages as they come.
            const uint32_t since = plat::tickCount() - lastFrame;
            if (since < kFrameCapMs) {
                plat::waitMessage(std::min(wait, kFrameCapMs - since));
                continue;
            }
            lastFrame = plat::tickCount();
            gGameApp.runFrame();
            if (scriptRunning()) runScriptSteps();
            continue;
        }
        // Inactive: block until a message arrives or the timer is due.
        if (gAppWindow.active == 0 && !plat::waitMessage(wait)) continue;
        if (!plat::getMessage(msg)) return static_cast<int>(msg.wParam);
        plat::dispatchMessage(msg);
    }
}

intptr_t mainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    AppWindow& app = gAppWindow;
    GameApp& game = gGameApp;
    if (plat::floatModeDrifted()) plat::forceFloatMode();
    game.lastWParam = wParam;
    const bool starting = app.shellStage == 0;
    switch (message) {
    case plat::WM_DESTROY:
        plat::postQuitMessage(0);
        return 0;
    case plat::WM_MOVE:
        if (!gDisplay.fullScreen) {
            app.clientRect[0] = static_cast<uint16_t>(lParam & 0xFFFF);
            app.clientRect[1] = static_cast<uint16_t>((lParam >> 16) & 0xFFFF);
            app.clientRect[2] = app.clientRect[0] + app.displayWidth;
            app.clientRect[3] = app.clientRect[1] + app.displayHeight;
        }
        break;
    case plat::WM_ACTIVATE:
        // No frames are drawn while the window is inactive: a tip shown now would stay on
        // the window until it is active again, so it goes first.
        if ((wParam & 0xFFFF) == 0 && gGameApp.tooltipShowing) {
            gGameApp.hideTooltip();
            gGameApp.runFrame();
        }
        app.active = 0;
        gDisplay.cursorRun.reset();
        if ((wParam & 0xFFFF) != 0 && gDisplay.resetDevice() >= 0) {
            app.active = 1;
            if (app.deviceCursor != 0) showDeviceCursor();
            // The editor lays out its map before the window is first active: the view takes
            // its rectangle now.
            if (gGameApp.mode == kAppMapEditor) theMapView().setupCamera();
        }
        return 0;
    case plat::WM_PAINT:
        return 0;
    case plat::WM_ERASEBKGND:
    case plat::WM_SETCURSOR:
        return 1;
    case plat::WM_NCHITTEST:
        if (gDisplay.fullScreen) return 1;
        break;
    case plat::WM_SYSCOMMAND:
        if (gDisplay.fullScreen && refusedInFullScreen(wParam)) return 1;
        break;
    case plat::WM_KEYDOWN:
        if (starting) {
            app.skipFlag = 1;
            break;
        }
        // Escape ends a search for the host: the program was started only to join it.
        if (wParam == kKeyEscape && hostSearchRunning()) {
            stopHostSearch();
            plat::postMessage(plat::WM_CLOSE);
            return 0;
        }
        return game.onKeyDown(static_cast<uint32_t>(wParam));
    case plat::WM_KEYUP:
        if (starting) break;
        return game.onKeyUp(static_cast<uint32_t>(wParam));
    case plat::WM_CHAR:
        if (starting) break;
        return game.onChar(static_cast<uint32_t>(wParam));
    case plat::WM_TIMER:
        // The search keeps its own time, also while the window is inactive and draws no frames.
        if (wParam == kHostSearchTimerId) pollHostSearch(theWorld(), game);
        if (wParam == kShellTimerId && !game.timerLatch) {
            game.tickTimerSubscribers();
            game.refreshScreensOnTimer(game.currentScreen, false);
            if (game.mode == kAppMapEditor && !gRegistrySettings.has(settings_flag::MapeditNoAutoBackup))
                autosaveIfDue(theWorld(), false);
            repeatStateRequest(game);
            game.timerLatch = true;
        }
        break;
    case plat::WM_LBUTTONDOWN:
        if (starting) {
            app.skipFlag = 1;
            break;
        }
        return game.onMouseButton(message, wParam, lowWord(lParam), highWord(lParam));
    case plat::WM_MOUSEWHEEL:
        if (starting) break;
        return game.onMouseWheel(wParam, lowWord(lParam), highWord(lParam));
    case kMsgApp:
        onAppMessage(theWorld(), game, wParam, lParam);
        break;
    case kMsgSystemCommands:
        drainSystemCommands(theWorld());
        break;
    case kMsgEventPopup:
        showEventPopup(theWorld(), game, wParam);
        break;
    default:
        if (!starting && ((message >= plat::WM_LBUTTONUP && message <= plat::WM_MBUTTONDBLCLK) ||
                          (message >= plat::WM_XBUTTONDOWN && message <= plat::WM_XBUTTONDBLCLK)))
            return game.onMouseButton(message, wParam, lowWord(lParam), highWord(lParam));
        break;
    }
    return defaultWindowProc(message, wParam, lParam);
}

void repeatStateRequest(GameApp& game) {
    // A joining client asks the host for the session's state every 500 ms until the host's
    // set-up has been applied here.
    static uint32_t last = 0;
    NetStage& net = gNetStage;
    if (game.mode != kAppMenus || game.networkMode != kNetworkClient || net.isHost || !net.sessionActive ||
        (net.stateFlags & kNetSetupApplied) != 0)
        return;
    const uint32_t now = plat::tickCount();
    if (last != 0 && now - last < 500) return;
    last = now == 0 ? 1 : now;
    sendStateRequest(net);
}

int runProgram(const std::vector<std::string>& args) {
    wireSubsystems();
    for (;;) {
        initAppWindow(gAppWindow, 0, kApplicationId);
        plat::SettingsStore store(kSettingsKey);
        std::error_code ec;
        const bool keyExists = std::filesystem::exists(store.file(), ec);
        if (keyExists && !store.load())
            debugTrace("Settings file %s has damaged lines; they were skipped\n", store.file().c_str());
        loadRegistrySettings(keyExists ? &store : nullptr, gRegistrySettings, gNetworkSettings);
        LaunchOptions launch;
        if (!args.empty()) {
            std::string error;
            if (!parseCommandLine(args, gNetworkSettings, launch, error)) {
                std::fprintf(stderr, "dunmark: %s\n%s", error.c_str(), commandLineUsage());
                return kExitBadCommandLine;
            }
        }
        if (launch.help) {
            std::fputs(commandLineUsage(), stdout);
            return 0;
        }
        clearRunFailure();
        setFileNotice(&printFileWritten);
        // What the loaders say of a damaged file reaches the terminal while no session log is open.
        setUnloggedLineOutlet([](const char* line) {
            std::fprintf(stderr, "dunmark: %s", line);
            std::fflush(stderr);
        });
        // Started outside its game folder the game would open on nothing: it says so before
        // any window opens. The screen builder reads no screen cache.
        if (const std::string fault = gameFolderFault(!launch.builder); !fault.empty()) {
            tellStartFailure(startFromGameFolder(fault));
            return kExitNoGameFolder;
        }
        if (!launch.scriptFile.empty() && !scriptRunning() && !loadScript(launch.scriptFile)) return 1;
        if (failed(initShell(gRegistrySettings))) {
            std::fprintf(stderr, "dunmark: the game window cannot be opened: %s\n"
                                 "(the headless runner needs no window: build/headless)\n",
                         gDisplay.startError.c_str());
            gDisplay.shutdown();
            return kExitNoWindow;
        }
        startShell(gRegistrySettings, launch);
        const int exitCode = runMainLoop();
        shutdownShell(gRegistrySettings);
        tellRunFailure();
        saveRegistrySettings(store, gRegistrySettings, gNetworkSettings);
        if (!store.save()) debugTrace("Settings could not be written to %s\n", store.file().c_str());
        if (gAppWindow.restart == 0) {
            releasePictures();
            clearTextureList(gDisplay);
            return runFailureStatus() != 0 ? runFailureStatus() : exitCode;
        }
        gAppWindow.restart = 0;
    }
}
