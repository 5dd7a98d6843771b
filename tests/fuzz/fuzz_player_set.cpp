// Player settings: any bytes as a player-settings file (INI\PlayerSet\FUZZ.INI) read over
// the default options. The file holds options only: a computer players' table it names, or
// names through an include, must stay as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ai/ai_tables.h"
#include "fuzz_support.h"
#include "game/player_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const auto& folder = fuzz::gameFolder();
        std::filesystem::create_directories(folder / "INI" / "PlayerSet");
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);   // no person's copy of the set
        return true;
    }();
    (void)ready;
    fuzz::writeFile("INI/PlayerSet/FUZZ.INI", data, size);
    static WeightingRow before[kWeightingRows];
    std::memcpy(before, gUnitWeighting, sizeof before);
    GameOptions options;
    options.setDefaults();
    loadPlayerSet(options, "FUZZ");
    if (std::memcmp(before, gUnitWeighting, sizeof before) != 0)
        __builtin_trap();   // a foreign section was read
    return 0;
}
