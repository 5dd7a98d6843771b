// The tutorials' file: any bytes as INI\Tutorials\Tutorials.INI, read into the tutorials'
// steps and texts, listed as the menus list them, and freed. The file holds the tutorials
// only: a computer players' table it names must stay as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ai/ai_tables.h"
#include "fuzz_support.h"
#include "screens/tutorial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::filesystem::create_directories(fuzz::gameFolder() / "INI" / "Tutorials");
        return true;
    }();
    (void)ready;
    fuzz::writeFile("INI/Tutorials/Tutorials.INI", data, size);
    static WeightingRow before[kWeightingRows];
    std::memcpy(before, gUnitWeighting, sizeof before);
    loadTutorials();
    for (int choice = 0; choice <= kTutorialChoices; ++choice)
        tutorialExists(choice);
    releaseTutorial();
    if (std::memcmp(before, gUnitWeighting, sizeof before) != 0)
        __builtin_trap();   // a foreign section was read
    return 0;
}
