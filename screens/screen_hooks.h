// The game screens' hook dispatch: tables from a widget's data or action code to its handler,
// filled at start-up by the screens' files by concern, and the questions the screen checker asks
// of them (which codes are handled, which screens the code opens by name).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CHap;
class Cobjects;

// Handlers by hook. A content, state or owner-draw handler is keyed by the widget's obData; an
// activate, value-changed, double-click or release handler by its obAction.
using WidgetHook = void (*)(CHap& panel, Cobjects& widget);
using NotifyHook = void (*)(CHap& panel, int32_t kind, int32_t value);

enum class HookKind : uint8_t { Content, State, Activate, Changed, DoubleClick, OwnerDraw, Released, Count };

// Adds one row (a later row for the same code replaces the earlier one).
void addScreenHook(HookKind kind, int code, WidgetHook handler);
// Codes that are known and deliberately do nothing (a label's code, a code read by its parent).
void addHandledDataCode(int code);
void addHandledActionCode(int code);
// Screens the code shows or opens by name (for the checker).
void addHardWiredScreen(const char* name);
// Notify handlers, every one called for every notice.
void addNotifyHook(NotifyHook handler);

// Fills panelHooks() with the dispatchers and registers every row of the game screens. Called
// from wireSubsystems(); a second call does nothing.
void installScreenHooks();

// The checker's questions, answered after wireSubsystems() has run.
bool screenDataCodeHandled(int code);     // content, state or owner-draw handler, or handled with no action
bool screenActionCodeHandled(int code);   // activate handler (or another action hook), or handled with no action
const std::vector<std::string>& hardWiredScreenNames();
