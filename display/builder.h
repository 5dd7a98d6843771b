// The screen builder: the screen "BUILDERX" bound to the builder panel, whose controls show
// and edit the properties of the selected widget of the edited screen (each control's data
// code names the property) and whose buttons add widgets and make, open, save and close
// screen files (each button's action code names the command). The edited screen is kept
// out of the screen registry; a click on one of its widgets selects it.
#pragma once
#include <cstdint>
#include <string>

#include "display/panel.h"

class Cobjects;

// The data code of the builder screen's line that shows its last word (BuilderState::message).
constexpr int32_t kBuilderMessageCode = 63;

// Commands by action code.
namespace buildcmd {
constexpr int32_t kAdd = 10, kFlagBit = 11, kStateBit = 12, kNew = 31, kSave = 32, kShowAll = 33, kQuit = 34,
                  kDeselect = 35, kOpen = 36, kReloadStyles = 51, kEditFlagBit = 52, kOpenLoad2 = 53,
                  kOpenLoad3 = 54, kOpenLoad4 = 62;
} // namespace buildcmd

class CHbuilder : public CHap {
public:
    void initWidget(Cobjects* widget) override;
    void fillWidget(Cobjects* widget) override;
    void activateWidget(Cobjects* widget) override;
    void onWidgetChanged(Cobjects* widget) override;
    void notify(int32_t, int32_t) override {}
};

struct BuilderState {
    std::string screenName;               // up to 63 characters
    CHap* editedPanel = nullptr;
    Cobjects* editedRoot = nullptr;
    Cobjects* selected = nullptr;
    int32_t lastNewType = 1;
    Cobjects* workArea = nullptr;         // the builder screen's widget "BLD_WORK"
    std::string message;                  // what the last command did or refused, shown by the screen
    // Run by the quit command after the edited screen is closed: the program releases its
    // pictures and music and ends.
    void (*quitProgram)() = nullptr;
};

CHbuilder& builderPanel();
BuilderState& builderState();

// Loads "BUILDERX", makes the builder panel the owner of its controls and shows it under
// the parent. False when the screen cannot be read.
bool openBuilder(Cobjects* parent);
// Closes the edited screen (no backup) and takes the builder screen down.
void releaseBuilder();

// The type keyword of the property code 1: "UNKNOWN" without a widget or above 23, empty
// for codes without a class name.
const char* builderTypeKeyword(const Cobjects* widget);
// Height of a new widget of the type (its width is 32).
int32_t newWidgetHeight(int32_t type);
// Runs a command as a button with that action, id and on bit would.
void builderCommand(int32_t action, int32_t id, bool on);
// Selects a widget of the edited screen (none drops the selection) and shows its properties.
void builderSelect(Cobjects* widget);
// The builder's content pass: every control shows its property again.
void builderRefresh();
// Marks the selected widget of the edited screen on the canvas (a frame round it), after the
// screen tree is drawn.
void drawBuilderSelection();
