// Saving the running session under a name.
#include "world/session_files.h"

#include <string>

#include "core/text_chars.h"
#include "platform/files.h"
#include "world/saved_game.h"
#include "world/world.h"

// Turns a given name into a saved game's name, saves the session under it, and recovers a game's
// name from a network save. saveSessionAs passes its name through sessionSaveName, which bounds
// the length and adds the suffix. savedGameToLoad and saveKeepsNameWhole ask the same function, so
// their answers agree with what a save writes. Two outlets, null until set, carry failures and
// notes out.
std::string sessionSaveName(const char* name)
{
    std::string save(name ? name : "");
    const std::string suffix = "-QV";
    const bool suffixed =
        save.size() >= suffix.size() && save.compare(save.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (suffixed && save.size() <= kSaveNameMax)
        return save;
    if (suffixed)
        save.resize(save.size() - suffix.size());
    // Cut between characters: half a letter would make a name no program shows as typed.
    save.resize(wholeCharsWithin(save, kSessionNameMax));
    // At most 96 + 3 = 99 bytes, so passing the result in again returns it unchanged.
    return save + suffix;
}

bool saveKeepsNameWhole(const std::string& name)
{
    // A plain name of 97 single-byte letters is saved as 96 + 3 = 99 bytes, which matches neither
    // form below: the answer is false.
    const std::string saved = sessionSaveName(name.c_str());
    return saved == name || saved == name + "-QV";
}

std::string savedGameToLoad(const std::string& folder, const std::string& name)
{
    // The exact file wins over the suffixed one; the second name is returned without a check that
    // its file exists.
    return plat::fileExists(folder + name + ".SAV") ? name : sessionSaveName(name.c_str());
}

std::string networkSaveName(const std::string& game, uint32_t number)
{
    const std::string head = "MPSAVE-", digits = std::to_string(number);
    // A uint32_t has at most ten digits, so the game's name keeps at least 96 - 7 - 1 - 10 = 78
    // bytes and the subtraction cannot wrap.
    std::string save = head + headOfWholeChars(game, kSessionNameMax - head.size() - 1 - digits.size());
    save += '-';
    return save + digits;
}

namespace {
SaveFailedOutlet gSaveFailed = nullptr;
SaveFailedOutlet gSaveNote = nullptr;
}

void setSaveFailedOutlet(SaveFailedOutlet outlet) { gSaveFailed = outlet; }
void setSaveNoteOutlet(SaveFailedOutlet outlet) { gSaveNote = outlet; }

HRESULT saveSessionAs(const char* name)
{
    // The writer refuses a name that is no plain file name, as it refuses a game it cannot
    // write, and says why.
    const std::string save = sessionSaveName(name);
    const HRESULT result = saveMultiplayerGame(theWorld(), save.c_str());
    if (failed(result) && gSaveFailed)
        gSaveFailed(save, savedGameSaveError());
    if (succeeded(result) && !savedGameSaveNote().empty() && gSaveNote)
        gSaveNote(save, savedGameSaveNote());
    return result;
}

std::string sharedGameName(const char* startedAs)
{
    std::string name(startedAs ? startedAs : "");
    const auto endsWith = [&name](const std::string& tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    const auto startsWith = [&name](const std::string& head) { return name.compare(0, head.size(), head) == 0; };
    const auto dropNumber = [&name] {
        const size_t dash = name.find_last_of('-');
        // A dash at the very end holds no number, yet the empty rest would pass the digit test.
        if (dash == std::string::npos || dash + 1 == name.size() ||
            name.find_first_not_of("0123456789", dash + 1) != std::string::npos)
            return false;
        name.resize(dash);
        return true;
    };
    // An automatic save's name holds no game name: it stays the name.
    if (!startsWith("MPSAVE-"))
        return name;
    const std::string original = name;
    if (endsWith("-QV"))
        name.resize(name.size() - 3);
    // "MPSAVE-Alpha-12-QV" is "MPSAVE-Alpha" by now and yields "Alpha"; "MPSAVE-12" has no game
    // part left, so it is returned whole.
    if (!dropNumber() || name.size() <= 7)
        return original;
    name.erase(0, 7);
    return name;
}
