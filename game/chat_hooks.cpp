// The chat's rows of the screen hook tables: the list of chat lines (the overlay over the map
// shows the recent ones and follows new lines), sending a line to a group of players or to
// everyone, and the console line, which runs only outside network sessions.
#include "game/chat_hooks.h"

#include <string>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/game_files.h"
#include "net/chat.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "world/peer_session.h"
#include "world/world.h"

namespace {

int gChatGroup = 0;   // the recipients chosen for the chat line (0 everyone .. 5 oneself)

// The edit field a chat code acts on: the widget itself, or the panel's edit with that code.
Cobstring* chatEdit(HookCall& c)
{
    if (c.widget.type == 17)
        return static_cast<Cobstring*>(&c.widget);
    if (c.panel.root == nullptr)
        return nullptr;
    Cobjects* stack[64];
    int depth = 0;
    stack[depth++] = c.panel.root;
    while (depth > 0) {
        Cobjects* w = stack[--depth];
        if (w->type == 17 && w->obAction == c.widget.obAction)
            return static_cast<Cobstring*>(w);
        for (Cobjects* child = w->firstChild; child != nullptr && depth < 64; child = child->next)
            stack[depth++] = child;
    }
    return nullptr;
}

void emptyEdit(Cobstring& edit)
{
    edit.setText("", false);
    if (!(edit.obFlags & 0x4000000))
        releaseKeyboardFocus();
}

// The chat lines: the whole list, or with obUdef 1 only the recent lines (the overlay).
void chatList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    const bool atEnd = list.scrollBar == nullptr || list.scrollBar->hidden() || list.scrollBar->getFloat() >= 0.995f;
    const bool overlay = c.widget.obUdef == 1;
    list.saveSelection();
    list.clearRows(true);
    // A line too long for the list goes on over further rows: none loses its end. Over the
    // map the lines start at the overlay's left edge, as a chat reads.
    for (const std::string& line : chatLines(overlay))
        for (Cobjects* row = list.addWrappedTextRows(line.c_str(), 0, 0); overlay && row != nullptr; row = row->next)
            static_cast<Cobstring*>(row)->u.text.teJust = 0;
    list.layoutRows();
    if (atEnd) {
        if (list.scrollBar != nullptr)
            list.scrollBar->setFloat(1.0f, false);
        list.scrollToBar();
    } else {
        list.restoreSelection(false);
    }
}

void chooseGroup(HookCall& c) { gChatGroup = c.N < 0 ? 0 : (c.N > 5 ? 5 : c.N); }

void groupShown(HookCall& c) { c.on = c.N == gChatGroup; }

void sendToGroup(HookCall& c)
{
    Cobstring* edit = chatEdit(c);
    if (edit == nullptr)
        return;
    const char* text = textOf(edit);
    if (text != nullptr && *text != '\0')
        sendChatLine(theWorld(), gChatGroup, text);
    emptyEdit(*edit);
}

void sendToEveryone(HookCall& c)
{
    Cobstring* edit = chatEdit(c);
    if (edit == nullptr)
        return;
    const char* text = textOf(edit);
    if (text != nullptr && *text != '\0')
        sendChat(CChatMsg(int32_t(peerSession().localSlot), kChatEveryone, text));
    emptyEdit(*edit);
}

// The console runs only outside network sessions: its codes change the game for one player.
void console(HookCall& c)
{
    Cobstring* edit = chatEdit(c);
    if (edit == nullptr)
        return;
    const char* text = textOf(edit);
    if (gGameApp.networkActive == 0 && !theWorld().networkSession && text != nullptr && *text != '\0')
        runConsoleCommand(theWorld(), text);
    edit->setText("", false);
}

// The chat popup's line takes only what the line it sends carries after the chosen
// recipients' label: nothing typed is cut when it goes. A choice of recipients with a longer
// label shortens what the field holds at once, where the player sees it.
void fitChatLine(Cobstring& edit)
{
    const int32_t room = chatLineRoom(gChatGroup);
    if (edit.u.text.teLen == room)
        return;
    edit.u.text.teLen = room;
    const std::string text = textOf(&edit);
    if (int32_t(text.size()) > room)
        edit.setText(text.c_str(), false);   // cut to the room, never within a character
}

// The chat popup's line is offered in network games, the console line outside them; the
// lines keep what is typed (only sending or running a line empties it). The chat popup's line
// takes the keyboard whenever its popup is filled, so that the next line can be typed at once
// after Enter, and keys typed into it never reach the game's hot keys.
void chatLine(HookCall& c)
{
    c.shown = gGameApp.networkActive != 0;
    c.clearEdit = false;
    if (c.widget.type != 17)
        return;
    fitChatLine(static_cast<Cobstring&>(c.widget));
    if (c.shown && !(c.widget.obFlags & 0x4000000))
        focusWidget(&c.widget, 0, 0, 0);
}

void lobbyChatLine(HookCall& c)
{
    c.shown = gGameApp.networkActive != 0;
    c.clearEdit = false;
}

void consoleLine(HookCall& c)
{
    c.shown = gGameApp.networkActive == 0;
    c.clearEdit = false;
}

} // namespace

void registerChatHooks()
{
    addScreenHook(HookKind::Content, 1516, chatList);
    addScreenHook(HookKind::Content, 848, groupShown);
    addScreenHook(HookKind::Content, 841, chatLine);
    addScreenHook(HookKind::Content, 1515, lobbyChatLine);
    addScreenHook(HookKind::Content, 1116, consoleLine);
    addScreenHook(HookKind::Activate, 848, chooseGroup);
    addScreenHook(HookKind::Activate, 841, sendToGroup);
    addScreenHook(HookKind::Activate, 1515, sendToEveryone);
    addScreenHook(HookKind::Activate, 1116, console);
    addHardWiredScreen("POP_CHAT");
}
