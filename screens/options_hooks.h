// The options screens' rows: the player options' check boxes, volumes, news levels, delays,
// autosave, display resolution, the folder and file settings, the defaults and the write.
#pragma once
#include <cstdint>
#include <string>

// The autosave choices (turns) and the display resolutions the options offer.
constexpr int32_t kAutosaveChoices[5] = {0, 1, 7, 14, 30};
struct Resolution {
    uint32_t width, height;
};
constexpr Resolution kResolutions[10] = {{1024, 768},  {1280, 1024}, {1600, 1200}, {1280, 800},  {1440, 900},
                                         {1400, 1050}, {1680, 1050}, {1800, 1440}, {1920, 1080}, {1920, 1200}};
// The delay choices in seconds.
constexpr const char* kDelayChoices[6] = {"0.5", "1", "2.5", "5", "10", "20"};

// Seconds typed or chosen as text, in whole milliseconds (nearest); false when the text is
// not a number of seconds from 0 to 3600.
bool delayMilliseconds(const char* seconds, uint32_t& milliseconds);

// A folder or file setting typed on the options page: a plain name (no separators, "..",
// control characters) of at most `maxLength` characters. Empty when it can be used, else why not.
std::string settingNameProblem(const std::string& name, size_t maxLength);

// Writes the person's copy of the options after a change on the options screens, so that a
// change made on the menus survives the next session start (which reads the file again).
void keepOptionChanges();
