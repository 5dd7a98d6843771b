// Opens the game window and draws one frame of the display's 2-D work: bevelled boxes,
// clipped rectangles, interface sheets and a flag sheet, and a line of text in every
// bundled font.
//   display_smoke [--data FOLDER] [--screenshot FILE] [--frames N] [--bench N] [--screen NAME] [--mesh FILE]
//                 [--frame-bench N]
// --screen draws the named screen of the screen folder (or of the screen cache) instead (with
// the Styles table);
// --mesh draws the model file seen from above, 50 units away, filling the middle of the frame.
// --frame-bench N runs N frames of the game application's frame driver over the sample screen
// copied to 500 widgets with a popup open, and prints the median time of a frame (drawn
// fully, and with only what changed) and how many frames a click takes to show.
// --screenshot saves the frame as PNG and exits; --bench draws N frames of 2,000 textured
// quads and 5,000 glyphs and prints the median time of a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "world/settings.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/interface_pictures.h"
#include "display/matrix_stack.h"
#include "display/mesh.h"
#include "display/popups.h"
#include "display/widget_types.h"
#include "screens/game_app.h"
#include "tools/data_folder_argument.h"
#include "tools/tool_window.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/textures.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/messages.h"
#include "world/dataload.h"

namespace {

// Probe colours and places the tests look at.
constexpr uint32_t kPanel = 0xFF101418u;
constexpr uint32_t kFilled = 0xFF20C040u;
constexpr uint32_t kClipped = 0xFFC03020u;

void drawFrame(Display& d) {
    clearBackBuffer(d);
    d.device->beginScene();
    setFullViewport(d);
    if (gPictures.menu != nullptr) drawTexture(d, 0xFFFFFFFFu, gPictures.menu, nullptr, nullptr, 0);
    // The probe panel: a plain rectangle, a clipped one and bevelled boxes.
    fillRect(d, plat::Rect{20, 20, 520, 300}, kPanel);
    fillRect(d, plat::Rect{40, 40, 140, 100}, kFilled);
    if (succeeded(pushClipRect(d, plat::Rect{200, 40, 260, 100}))) {
        fillRect(d, plat::Rect{180, 20, 300, 120}, kClipped);
        popClipRect(d, nullptr);
    }
    drawEdgedRect(d, false, 3, 1, 300, 40, 380, 100, 0xFF6080A0u, 0xFF405060u);
    drawEdgedRect(d, false, 3, 2, 400, 40, 480, 100, 0xFF6080A0u, 0xFF405060u);
    drawEdgedRect(d, true, -2, 0, 40, 120, 480, 140, 0xFFE0C060u, 0);
    // Interface sheets and a flag sheet as pictures.
    const plat::Rect sheet0{540, 20, 796, 276};
    drawTexture(d, 0xFFFFFFFFu, gPictures.sheets[0], &sheet0, nullptr, 0);
    const plat::Rect sheet5{800, 20, 1010, 230};
    drawTexture(d, 0xFFFFFFFFu, gPictures.sheets[5], &sheet5, nullptr, 0);
    const plat::Rect flags{540, 290, 1004, 522};
    drawTexture(d, 0xFFFFFFFFu, gPictures.flags[0], &flags, nullptr, 0);
    const plat::Rect button{0, 0, 96, 24};
    for (int i = 0; i < 4; ++i) {
        const plat::Rect at{40 + 110 * i, 160, 136 + 110 * i, 184};
        const plat::Rect from{0, 24 * i, 96, 24 * i + 24};
        drawTexture(d, 0xFFFFFFFFu, gPictures.sheets[3], &at, &from, 0);
    }
    (void)button;
    // A line of text in every font.
    int y = 320;
    for (int slot = 0; slot < kFontSlots; ++slot) {
        FontRecord* font = fontInSlot(slot);
        if (font == nullptr) continue;
        const char* name = recordText(font->fontname);
        std::string line = std::to_string(slot) + ": " + (name ? name : "") + " - The quick brown fox, 1,234.50";
        plat::Rect r{40, y, 520, y + 60};
        y += drawTextInRect(r, font, line.c_str(), 0, 0xFFF0E8D8u, -1) + 4;
    }
    endScene(d);
}

void drawScreenFrame(Display& d, CHap* screen) {
    clearBackBuffer(d);
    d.device->beginScene();
    setFullViewport(d);
    drawTree(screen->root, -1, nullptr, false);
    endScene(d);
}

void drawBenchFrame(Display& d, int frame) {
    clearBackBuffer(d);
    d.device->beginScene();
    setFullViewport(d);
    // 2,000 textured quads from two sheets, 100 at a time from each.
    for (int i = 0; i < 2000; ++i) {
        Texture* t = (i / 100) % 2 == 0 ? gPictures.sheets[0] : gPictures.flags[0];
        const plat::Rect from{(i * 16) % 240, ((i / 15) * 16) % 240, (i * 16) % 240 + 16, ((i / 15) * 16) % 240 + 16};
        drawRect(d, t, float((i * 37 + frame) % 1000), float((i * 53) % 740), 1.0f, 24, 24, 0xFFFFFFFFu, &from, 3);
    }
    // 5,000 glyphs: 100 lines of 50 characters across the fonts.
    static const char kLine[] = "Grain 1,204 t  Ore 88 t  Coal 317 t  Power 52 MWh!";
    static_assert(sizeof kLine - 1 == 50);
    for (int i = 0; i < 100; ++i) {
        FontRecord* font = fontInSlot(i % 7);
        if (font == nullptr) font = fontInSlot(0);
        drawText(font, float(10 + (i % 3) * 330), float(8 + (i % 50) * 15), kLine, -1, 0xFFFFFFFFu);
    }
    endScene(d);
}

void drawMeshFrame(Display& d, MeshRecord& mesh) {
    clearBackBuffer(d);
    d.device->beginScene();
    setFullViewport(d);
    setMapWorldTransform(d, 0.0f, 0.0f, 0.0f, 0.0f, false, 0xFF000000u);
    const float eye[3] = {0, 0, -50}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    d.device->setTransform(plat::kTransformView, Matrix::lookAtLH(eye, at, up).data());
    const float aspect = float(d.backBufferWidth) / float(d.backBufferHeight);
    d.device->setTransform(plat::kTransformProjection,
                           Matrix::perspectiveFovLH(3.14159265f / 4.0f, aspect, 1.0f, 1000.0f).data());
    end2D(d);
    const float place[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    drawMesh(d, mesh, 0.0f, 0.0f, nullptr, 0xFFFFFFFFu, -1, place);
    begin2D(d);
    endScene(d);
}

int countWidgets(Cobjects* root) {
    int n = 0;
    walkTree(root, -1, [&n](Cobjects*) { ++n; });
    return n;
}

// The frame driver over 500 widgets and a popup: median milliseconds per frame, drawn fully
// and drawn as the frame draws (changed widgets and popups only), and the frames from a click
// to its look on screen.
int frameBench(Display& d, int frames) {
    openDataFile(".CSV", "Styles");
    CHap* sample = findScreen("SAMPLE");
    CHap* tooltip = findScreen("TOOLTIP");
    if (sample == nullptr || sample->root == nullptr || tooltip == nullptr) {
        std::fprintf(stderr, "display_smoke: the sample screens are missing\n");
        return 4;
    }
    GameApp& app = gGameApp;
    auto* desktop = new Cobbox();
    desktop->obRect[2] = d.backBufferWidth;
    desktop->obRect[3] = d.backBufferHeight;
    app.currentScreen = desktop;
    app.input.mouse = [](int32_t& x, int32_t& y, uint32_t& b) { x = 1000, y = 740, b = 0; };
    sample->show(0, desktop);
    // Copies of the sample's widgets in a grid until the desktop holds 500 widgets.
    int copy = 0;
    while (countWidgets(desktop) < 500) {
        Cobjects* c = cloneTree(sample->root);
        const int w = c->obRect[2] - c->obRect[0], h = c->obRect[3] - c->obRect[1];
        c->obRect[0] = 640 + (copy % 4) * 24;
        c->obRect[1] = 20 + (copy / 4) * 24;
        c->obRect[2] = c->obRect[0] + w;
        c->obRect[3] = c->obRect[1] + h;
        addChild(c, desktop);
        ++copy;
    }
    const int widgets = countWidgets(desktop);
    tooltip->openPopup(0, nullptr);
    auto run = [&](bool full) {
        std::vector<double> ms;
        setForceFullRedraw(full);
        for (int f = 0; f < frames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            plat::Message msg;
            while (plat::peekMessage(msg, true)) {
            }
            app.runFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        setForceFullRedraw(false);
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double full = run(true);
    const double changed = run(false);
    // A click on the second option of the sample's group (the popup closed, or its blocker
    // would take the click): frames until its pixels change.
    closeTransientPopups();
    app.runFrame();
    app.runFrame();
    Cobjects* option = findByName(sample->root, "SAM_OPT2", -1);
    const plat::Rect r = absoluteRect(option);
    const int px = r.left + 4, py = r.top + 4;
    const uint32_t before = d.device->readBackBuffer().at(px, py);
    plat::setWindowProc([](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
        if (m == plat::WM_LBUTTONDOWN || m == plat::WM_LBUTTONUP)
            return gGameApp.onMouseButton(m, w, int16_t(l & 0xFFFF), int16_t(l >> 16));
        return 0;
    });
    plat::postMessage(plat::WM_LBUTTONDOWN, 1, intptr_t(px | (py << 16)));
    plat::postMessage(plat::WM_LBUTTONUP, 0, intptr_t(px | (py << 16)));
    int latency = -1;
    for (int f = 1; f <= 10 && latency < 0; ++f) {
        plat::Message msg;
        while (plat::peekMessage(msg, true)) plat::dispatchMessage(msg);
        app.runFrame();
        if (d.device->readBackBuffer().at(px, py) != before) latency = f;
    }
    plat::setWindowProc(nullptr);
    std::printf("display_smoke: frame driver, %d widgets and a popup at %dx%d: median %.2f ms drawn fully, "
                "%.2f ms drawing changes only; a click shows after %d frame(s)\n",
                widgets, d.backBufferWidth, d.backBufferHeight, full, changed, latency);
    closeTransientPopups();
    detach(sample->root);
    app.currentScreen = nullptr;
    app.input = InputSource{};
    destroyWidget(desktop);
    return latency > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: display_smoke [--data FOLDER] [--screenshot FILE] [--frames N] [--bench N] [--screen NAME]\n"
        "                     [--mesh FILE] [--frame-bench N]\n"
        "Opens the game window and draws a frame of boxes, clipped rectangles, interface sheets, a flag\n"
        "sheet and a line in every font, or what the options ask for:\n"
        "  --data FOLDER      the game folder it reads, which must be there (default: this clone's data\n"
        "                     folder, " DUNMARK_SOURCE_DIR "/data)\n"
        "  --screenshot FILE  save the last frame as a PNG picture\n"
        "  --frames N         draw N frames, 1 to 100000 (default 1)\n"
        "  --screen NAME      draw that screen of the game folder's screens instead\n"
        "  --mesh FILE        draw that model, seen from above, instead\n"
        "  --bench N          draw N frames of 2,000 textured quads and 5,000 glyphs, 1 to 100000, and\n"
        "                     print the median time of a frame\n"
        "  --frame-bench N    run N frames, 1 to 100000, of the game's frame driver over 500 widgets\n"
        "                     and a popup, and print the median time of a frame\n"
        "  -h, --help         this text\n"
        "Exit status: 0 drawn; 1 the interface pictures did not load, the screenshot could not be\n"
        "written or a click did not show; 2 a bad command line or no game folder; 3 no window could\n"
        "be opened; 4 no such screen or model.\n";
    std::string data = DUNMARK_SOURCE_DIR "/data";
    std::string screenshotName, screenArg, meshArg;
    int frameBenchFrames = 0;
    int frames = 1, bench = 0;
    ToolArguments args(argc, argv, "display_smoke", usage);
    while (args.next()) {
        if (args.is("--data", 1)) data = args.text();
        else if (args.is("--screenshot", 1)) screenshotName = args.text();
        else if (args.is("--frames", 1)) frames = int(args.whole(1, 100000));
        else if (args.is("--bench", 1)) bench = int(args.whole(1, 100000));
        else if (args.is("--screen", 1)) screenArg = args.text();
        else if (args.is("--mesh", 1)) meshArg = args.text();
        else if (args.is("--frame-bench", 1)) frameBenchFrames = int(args.whole(1, 100000));
        else args.refuse();
    }
    args.needFolder(data);
    if (args.status() >= 0) return args.status();
    const char* screenshot = screenshotName.empty() ? nullptr : screenshotName.c_str();
    const char* screenName = screenArg.empty() ? nullptr : screenArg.c_str();
    const char* meshName = meshArg.empty() ? nullptr : meshArg.c_str();
    wireSubsystems();
    plat::setGameFolder(data);
    if (failed(openToolWindow(1024, 768, true))) {
        std::fprintf(stderr, "display_smoke: the window cannot be opened: %s\n", gDisplay.startError.c_str());
        return 3;
    }
    loadFontTable();
    const HRESULT pictures = loadInterfaceTextures();
    if (failed(pictures)) std::fprintf(stderr, "display_smoke: some interface pictures did not load from %s\n", data.c_str());
    showDeviceCursor();
    Display& d = gDisplay;
    int code = 0;
    CHap* screen = nullptr;
    if (screenName != nullptr) {
        openDataFile(".CSV", "Styles");
        readScreenFile("HAPCACHE");   // the screens the menus hold, as the game reads them first
        screen = findScreen(screenName);
        if (screen == nullptr || screen->root == nullptr) {
            std::fprintf(stderr, "display_smoke: no screen %s\n", screenName);
            gDisplay.shutdown();
            return 4;
        }
    }
    if (frameBenchFrames > 0) {
        code = frameBench(d, frameBenchFrames);
        gDisplay.shutdown();
        releaseScreenDefs();
        releasePictures();
        clearTextureList(gDisplay);
        return code != 0 ? code : failed(pictures) ? 1 : 0;
    }
    MeshRecord mesh;
    if (meshName != nullptr && failed(loadMesh(d, mesh, meshName))) {
        std::fprintf(stderr, "display_smoke: no mesh %s\n", meshName);
        gDisplay.shutdown();
        return 4;
    }
    if (bench > 0) {
        std::vector<double> ms;
        for (int f = 0; f < bench; ++f) {
            const auto start = std::chrono::steady_clock::now();
            drawBenchFrame(d, f);
            d.device->present();
            plat::Message msg;
            while (plat::peekMessage(msg, true)) {
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("display_smoke: %d frames of 2000 textured quads and 5000 glyphs at %dx%d: median %.2f ms\n",
                    bench, d.backBufferWidth, d.backBufferHeight, ms[ms.size() / 2]);
        if (screenshot != nullptr && !plat::savePngFile(d.device->readBackBuffer(), screenshot)) code = 1;
    } else {
        for (int f = 0; f < frames; ++f) {
            if (meshName != nullptr)
                drawMeshFrame(d, mesh);
            else if (screen != nullptr)
                drawScreenFrame(d, screen);
            else
                drawFrame(d);
            if (f + 1 == frames && screenshot != nullptr) {
                if (!plat::savePngFile(d.device->readBackBuffer(), screenshot)) {
                    std::fprintf(stderr, "display_smoke: cannot write %s\n", screenshot);
                    code = 1;
                }
            }
            d.device->present();
            plat::Message msg;
            while (plat::peekMessage(msg, true)) {
            }
            if (frames > 1) plat::sleepMs(16);
        }
    }
    mesh = MeshRecord{};
    gDisplay.shutdown();
    releaseScreenDefs();
    releasePictures();
    clearTextureList(gDisplay);
    // A frame drawn without its pictures is no frame of the game: the smoke run fails.
    return code != 0 ? code : failed(pictures) ? 1 : 0;
}
