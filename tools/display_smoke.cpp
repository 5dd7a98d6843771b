// Opens the game window and draws one frame of the display's 2-D work: bevelled boxes,
// clipped rectangles, interface sheets and a flag sheet, and a line of text in every
// bundled font.
//   display_smoke [--data FOLDER] [--screenshot FILE] [--frames N] [--bench N] [--screen NAME] [--mesh FILE]
// --screen draws the named screen of the screen folder instead (with the Styles table);
// --mesh draws the model file seen from above, 50 units away, filling the middle of the frame.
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

bool savePicture(const plat::Image& image, const char* file) {
    std::vector<uint8_t> png;
    if (!plat::encodePng(image, png)) return false;
    FILE* f = std::fopen(file, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    wireSubsystems();
    std::string data = DUNMARK_SOURCE_DIR "/data";
    const char* screenshot = nullptr;
    const char* screenName = nullptr;
    const char* meshName = nullptr;
    int frames = 1, bench = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data = argv[++i];
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--bench") == 0 && i + 1 < argc) bench = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screenName = argv[++i];
        else if (std::strcmp(argv[i], "--mesh") == 0 && i + 1 < argc) meshName = argv[++i];
        else {
            std::fprintf(stderr, "usage: display_smoke [--data FOLDER] [--screenshot FILE] [--frames N] [--bench N] [--screen NAME] [--mesh FILE]\n");
            return 2;
        }
    }
    plat::setGameFolder(data);
    initAppWindow(gAppWindow, 0, kApplicationId);
    RegistrySettings& settings = gRegistrySettings;
    NetworkSettings network;
    loadRegistrySettings(nullptr, settings, network);
    settings.set(settings_flag::KeyExisted, true);
    settings.set(settings_flag::UseWindowed, true);
    settings.set(settings_flag::DKBitshires, true);
    settings.gamerezX = 1024;
    settings.gamerezY = 768;
    gAppWindow.displayWidth = 1024;
    gAppWindow.displayHeight = 768;
    if (failed(gDisplay.startup(false))) {
        std::fprintf(stderr, "display_smoke: the window cannot be opened: %s\n", gDisplay.startError.c_str());
        return 3;
    }
    loadFontTable();
    const HRESULT pictures = loadInterfaceTextures();
    if (failed(pictures)) std::fprintf(stderr, "display_smoke: some interface pictures did not load\n");
    showDeviceCursor();
    Display& d = gDisplay;
    int code = 0;
    CHap* screen = nullptr;
    if (screenName != nullptr) {
        openDataFile(".CSV", "Styles");
        screen = findScreen(screenName);
        if (screen == nullptr || screen->root == nullptr) {
            std::fprintf(stderr, "display_smoke: no screen %s\n", screenName);
            gDisplay.shutdown();
            return 4;
        }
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
        if (screenshot != nullptr && !savePicture(d.device->readBackBuffer(), screenshot)) code = 1;
    } else {
        for (int f = 0; f < frames; ++f) {
            if (meshName != nullptr)
                drawMeshFrame(d, mesh);
            else if (screen != nullptr)
                drawScreenFrame(d, screen);
            else
                drawFrame(d);
            if (f + 1 == frames && screenshot != nullptr) {
                if (!savePicture(d.device->readBackBuffer(), screenshot)) {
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
    return code;
}
