// The map effects.
#include "mapview/effects_layer.h"

#include <algorithm>
#include <cmath>

#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "world/hex.h"
#include "world/world.h"

// Keeps the live map effects in one shared list, filled through the sink as requests arrive and
// emptied by the drawing pass. That pass draws each effect, steps its frame and closes the gaps
// left by finished ones, so effects age only when it is called. Adding, drawing and clearing take
// the world's effects lock themselves; this accessor does not, so a direct caller must hold it.
std::vector<MapEffect>& mapEffects()
{
    static std::vector<MapEffect> effects;
    return effects;
}

namespace {
// The most effects kept at once: a huge battle adds no more until some are gone.
constexpr size_t kMostEffects = 4096;

void sink(const MapEffectRequest& r) { addMapViewEffect(r, plat::tickCount()); }
} // namespace

void installMapViewEffects() { installMapEffectSink(&sink); }

void clearMapEffects()
{
    plat::Lock hold(theWorld().effectsLock);
    mapEffects().clear();
}

void addMapViewEffect(const MapEffectRequest& r, uint32_t now)
{
    // Written as a negated comparison so that a NaN size is refused too.
    if (r.frameCount <= 0 || r.firstFrame < 0 || !(std::fabs(r.size) < 1000.0f))
        return;
    const int32_t column = packedHexX(r.hex), row = packedHexY(r.hex);
    MapEffect e;
    const float size = r.size * 64.0f;
    e.x = hexCentreX(column) - size / 2.0f + r.offsetX;
    e.y = hexCentreY(column, row) - size / 2.0f + r.offsetY;
    e.width = e.height = size;
    e.frame = r.firstFrame;
    // Inclusive: first frame 8 with 4 frames ends at 11.
    e.lastFrame = r.firstFrame + r.frameCount - 1;
    e.stepTime = now;
    // At least 1, because drawMapEffects divides by it.
    e.period = uint32_t(std::max(r.duration, 1));
    e.colour = r.colour;
    plat::Lock hold(theWorld().effectsLock);
    std::vector<MapEffect>& list = mapEffects();
    if (list.size() < kMostEffects)
        list.push_back(e);
}

void drawMapEffects(Display& d, const MapView& view, Texture* sheet, bool show, uint32_t now)
{
    if (sheet != nullptr) {
        Texture::restore(sheet);
        if (sheet->texture == 0)
            sheet = nullptr;
    }
    const float H = view.worldHeight;
    plat::Lock hold(theWorld().effectsLock);
    std::vector<MapEffect>& list = mapEffects();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        MapEffect e = list[i];
        const float w = std::fabs(e.width), h = std::fabs(e.height);
        if (show && sheet != nullptr && view.visibleLeft <= e.x + w && std::max(view.visibleTop, 0.0f) <= e.y + h &&
            e.x <= view.visibleRight && e.y <= view.visibleBottom) {
            int32_t left, top;
            effectCell(e.frame, left, top);
            const plat::Rect cell{left, top, left + 64, top + 64};
            addSpriteQuad(d, sheet, e.x, H - e.y - h, e.x + w, H - e.y, e.x, H - e.y, e.x + w, H - e.y - h,
                          e.width < 0.0f, e.height >= 0.0f, e.colour, &cell);
        }
        // The signed difference stays right when the tick count wraps; a start later than now is
        // pulled back to now.
        if (int32_t(e.stepTime - now) > 0)
            e.stepTime = now;
        // Whole periods that ended before now, counted at once (a long pause steps far).
        const int32_t elapsed = int32_t(now - e.stepTime);
        if (elapsed > 0) {
            // With a period of 100, 100 ms elapsed gives 0 steps and 250 gives 2, leaving 50 ms
            // towards the next frame.
            const uint32_t steps = uint32_t(elapsed - 1) / e.period;
            e.stepTime += steps * e.period;
            e.frame = int32_t(std::min<int64_t>(int64_t(e.frame) + steps, int64_t(e.lastFrame) + 1));
        }
        // kept never passes i, so survivors move down in order without overwriting unread entries.
        if (e.frame <= e.lastFrame)
            list[kept++] = e;
    }
    list.resize(kept);
}
