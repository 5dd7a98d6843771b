// The notice over the screen the player is on: the opener writes its heading and reason.
#include "game/notice.h"

#include <cctype>

#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "net/chat.h"
#include "platform/window.h"
#include "world/saved_game.h"
#include "world/scenario.h"

// Fills a popup's heading and reason by widget name; the two refusal functions each settle on one
// sentence, add it to the chat and pass the same sentence here.
void showNotice(const std::string& heading, const std::string& reason)
{
    if (!plat::windowExists())
        return;
    CHap* panel = openScreenPopup("POP_NOTICE", kPopupCentred);
    if (panel == nullptr || panel->root == nullptr)
        return;
    // The type is checked before the downcast; a missing or different widget is skipped and the
    // popup stays open without that text.
    if (Cobjects* w = findByName(panel->root, "HEADING", -1); w != nullptr && (w->type == 3 || w->type == 17))
        static_cast<Cobstring*>(w)->setText(heading.c_str(), false);
    std::string sentence = reason;
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined;
    // "the host left" becomes "The host left".
    if (!sentence.empty())
        sentence[0] = char(std::toupper(static_cast<unsigned char>(sentence[0])));
    if (Cobjects* w = findByName(panel->root, "REASON", -1); w != nullptr && w->type == 23)
        static_cast<Cobwordlist*>(w)->setWordText(sentence.c_str(), true);
}

void showSavedGameRefused(const std::string& name)
{
    // An empty loader error falls back to a sentence naming the save, so the reason is never
    // blank.
    const std::string why =
        savedGameLoadError().empty() ? "the saved game " + name + " could not be loaded" : savedGameLoadError();
    addChatLine("%s", {why.c_str()});
    showNotice("This saved game cannot be loaded", why);
}

void showScenarioRefused(const std::string& name, uint32_t gameType, uint8_t source)
{
    const std::string why = scenarioStartFault(name, gameType, source);
    addChatLine("%s", {why.c_str()});
    showNotice("This scenario cannot be started", why);
}
