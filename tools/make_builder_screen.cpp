// make_builder_screen: writes the screen builder's own screen "BUILDERX" (HAPSQV\BUILDERX.HAPX):
// a column of property fields (each edit carries its property code as its data code), bit
// toggles, command buttons (each carries its command as its action code) and the work area
// "BLD_WORK" in which the edited screen is shown.
//   make_builder_screen [--data DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "display/builder.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "game/wiring.h"
#include "platform/files.h"

#include "tools/data_folder_argument.h"

namespace {

constexpr int32_t kLabelStyle = 0, kEditStyle = 17, kButtonStyle = 4, kPanelStyle = 1, kWorkStyle = 23;

CHap gScreen;

void place(Cobjects* w, int l, int t, int r, int b)
{
    w->obRect[0] = l, w->obRect[1] = t, w->obRect[2] = r, w->obRect[3] = b;
}

Cobjects* label(Cobjects* parent, int l, int t, int r, int b, const char* text)
{
    auto* s = new Cobstring();
    place(s, l, t, r, b);
    s->obStyle = kLabelStyle;
    s->obFlags = wflag::kNotHit;
    s->u.text.teLen = int32_t(std::strlen(text)) + 1;
    s->setText(text, false);
    s->owner = &gScreen;
    addChild(s, parent);
    return s;
}

Cobjects* field(Cobjects* parent, int y, const char* caption, int32_t code, int32_t id = 0, const char* name = nullptr)
{
    label(parent, 8, y, 96, y + 18, caption);
    auto* e = new Cobedit();
    place(e, 100, y, 284, y + 18);
    e->obStyle = kEditStyle;
    // A long property (a screen's notes) stays inside its field.
    e->obFlags |= wflag::kClipText;
    e->obData = code;
    e->obUdef = id;
    e->u.text.teLen = 63;
    // Named by its code, so that a script finds it ("BLD_F42" the width).
    e->obName = newRecordText(name != nullptr ? std::string(name) : "BLD_F" + std::to_string(code) +
                                                                      (id != 0 ? "_" + std::to_string(id) : ""));
    e->owner = &gScreen;
    addChild(e, parent);
    return e;
}

// A box that acts on a click (action) or toggles a property bit (data code), with its caption.
Cobjects* button(Cobjects* parent, int l, int t, int r, int b, const char* caption, int32_t action, int32_t data,
                 int32_t id)
{
    auto* w = new Cobbox();
    place(w, l, t, r, b);
    w->obStyle = kButtonStyle;
    w->obFlags = data != 0 ? (wflag::kToggle | wflag::kHoverLook) : (wflag::kClickable | wflag::kHoverLook);
    w->obAction = action;
    w->obData = data;
    w->obUdef = id;
    // Named by what it does ("BLD_C36" opens, "BLD_C10_3" adds a text), for scripts.
    w->obName = newRecordText("BLD_" + std::string(data != 0 ? "B" : "C") + std::to_string(data != 0 ? data : action) +
                              "_" + std::to_string(id));
    w->owner = &gScreen;
    addChild(w, parent);
    label(w, 4, 2, r - l - 4, b - t - 2, caption);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    wireSubsystems();
    std::string data;
    if (const int status = readDataFolderArgument(argc, argv, "make_builder_screen", data); status >= 0)
        return status;
    plat::setGameFolder(data);
    gScreen.hapname = newRecordText("BUILDERX");
    gScreen.buildnotes = newRecordText("The screen builder: property fields, bit toggles, commands, work area.");
    auto* root = new Cobbox();
    place(root, 0, 0, 1024, 768);
    root->obStyle = kPanelStyle;
    root->obName = newRecordText("BUILDERX");
    root->owner = &gScreen;
    gScreen.root = root;

    label(root, 8, 6, 284, 24, "Screen builder");
    field(root, 30, "Screen", 28);
    label(root, 8, 52, 96, 70, "Type");
    auto* type = new Cobstring();
    place(type, 100, 52, 284, 70);
    type->obStyle = kLabelStyle;
    type->obData = 1;
    type->u.text.teLen = 16;
    type->owner = &gScreen;
    addChild(type, root);
    struct Row {
        const char* caption;
        int32_t code;
    };
    const Row rows[] = {{"Name", 7},    {"Left", 40},     {"Top", 41},     {"Width", 42},   {"Height", 43},
                        {"Style", 23},  {"Id", 5},        {"Action", 4},   {"Data", 3},     {"Format", 6},
                        {"Text", 8},    {"Length", 25},   {"Justify", 26}, {"Edit bits", 27}, {"Tooltip", 20},
                        {"Tip on", 21}, {"Tip grid", 22}, {"Extra", 49},   {"Notes", 46},   {"Host", 47},
                        {"Host box", 48}};
    int y = 76;
    for (const Row& r : rows) {
        field(root, y, r.caption, r.code);
        y += 22;
    }
    // Flag and state bits, and the panel's own flags.
    struct Bit {
        const char* caption;
        int32_t code, bit;
    };
    const Bit bits[] = {{"Toggle", 11, 0},  {"Click", 11, 6},   {"Hover", 11, 21}, {"Not hit", 11, 16},
                        {"Redraw", 11, 22}, {"On", 12, 0},      {"Hidden", 12, 16}, {"Marker", 12, 6},
                        {"Auto", 13, 0},    {"Menu", 14, 0}};
    for (int i = 0; i < int(std::size(bits)); ++i) {
        const int col = i % 3, row = i / 3;
        button(root, 8 + col * 94, y + 4 + row * 24, 96 + col * 94, y + 24 + row * 24, bits[i].caption, 0,
               bits[i].code, bits[i].bit);
    }
    y += 4 + 4 * 24 + 6;
    struct Command {
        const char* caption;
        int32_t action, id;
    };
    const Command commands[] = {{"New", buildcmd::kNew, 0},       {"Open", buildcmd::kOpen, 0},
                                {"Save", buildcmd::kSave, 0},     {"Show all", buildcmd::kShowAll, 0},
                                {"Deselect", buildcmd::kDeselect, 0}, {"Styles", buildcmd::kReloadStyles, 0},
                                {"+ Box", buildcmd::kAdd, 1},     {"+ Text", buildcmd::kAdd, 3},
                                {"+ Edit", buildcmd::kAdd, 17},   {"+ Picture", buildcmd::kAdd, 6},
                                {"+ List", buildcmd::kAdd, 19},   {"+ Again", buildcmd::kAdd, 0},
                                {"Quit", buildcmd::kQuit, 0}};
    for (int i = 0; i < int(std::size(commands)); ++i) {
        const int col = i % 3, row = i / 3;
        button(root, 8 + col * 94, y + row * 24, 96 + col * 94, y + 20 + row * 24, commands[i].caption,
               commands[i].action, 0, commands[i].id);
    }
    // The builder's word on the last command: what it opened, made or saved, or why it
    // refused a value or a name.
    auto* said = new Cobstring();
    place(said, 300, 728, 1016, 764);
    said->obStyle = kLabelStyle;
    said->obFlags = wflag::kNotHit | wflag::kClipText | wflag::kWrap;
    said->obData = kBuilderMessageCode;
    said->u.text.teLen = 255;
    said->u.text.teJust = 0x8;
    said->obName = newRecordText("BLD_SAID");
    said->owner = &gScreen;
    addChild(said, root);

    auto* work = new Cobbox();
    place(work, 296, 8, 1016, 724);
    work->obStyle = kWorkStyle;
    work->obName = newRecordText("BLD_WORK");
    work->owner = &gScreen;
    addChild(work, root);

    const HRESULT result = saveScreenDefinition(&gScreen, "BUILDERX", "HAPSQV\\");
    std::printf("make_builder_screen: %s\n", succeeded(result) ? "HAPSQV\\BUILDERX.HAPX written" : "failed");
    return succeeded(result) ? 0 : 1;
}
