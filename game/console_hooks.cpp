// The rows of the typed lines: a chat line to the chosen group, and the console line, whose
// codes act only outside network games.
#include "game/console_hooks.h"

#include <algorithm>

#include "display/widget.h"
#include "display/widget_text.h"
#include "game/game_files.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "world/peer_session.h"
#include "world/world.h"

namespace {

int& chatGroup()
{
    static int group = 0;
    return group;
}

const char* typedText(const HookCall& c)
{
    const char* text = c.text != nullptr ? textOf(c.text) : nullptr;
    return text != nullptr ? text : "";
}

// The edit is emptied; the keyboard focus goes unless the widget keeps it.
void finishLine(HookCall& c)
{
    if (c.text != nullptr)
        c.text->setText("", false);
    if (!(c.widget.obFlags & wflag::kNoPress))
        releaseKeyboardFocus();
}

// Activate 841: the typed line to the chosen group.
void sendTypedChat(HookCall& c)
{
    sendChatLine(theWorld(), chatGroup(), typedText(c));
    finishLine(c);
}

void chooseChatGroup(HookCall& c) { chatGroup() = std::clamp(c.N, 0, 5); }

// Activate 1116: the console line, outside network games only.
void consoleLine(HookCall& c)
{
    World& world = theWorld();
    if (!world.networkSession && !peerSession().sessionActive)
        runConsoleCommand(world, typedText(c));
    if (c.text != nullptr)
        c.text->setText("", false);
}

} // namespace

void registerConsoleHooks()
{
    addScreenHook(HookKind::Activate, 841, sendTypedChat);
    addScreenHook(HookKind::Activate, 848, chooseChatGroup);
    addScreenHook(HookKind::Activate, 1116, consoleLine);
    addHandledDataCode(1116);
}
