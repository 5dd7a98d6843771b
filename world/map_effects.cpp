// The map-effect outlet.
#include "world/map_effects.h"

#include <atomic>

namespace {
std::atomic<MapEffectSink> gSink{nullptr};
}

void installMapEffectSink(MapEffectSink sink)
{
    gSink.store(sink);
}

void addMapEffect(int firstFrame, uint32_t hex, float offsetX, float offsetY, int frameCount, int duration,
                  uint32_t colour, float size, float shake)
{
    // The pointer is read once into a local, so a sink swapped out by another thread between the
    // test and the call cannot make this call through null.
    if (MapEffectSink sink = gSink.load())
        sink(MapEffectRequest{firstFrame, hex, offsetX, offsetY, frameCount, duration, colour, size, shake});
}
