// Player settings and their chooser: the options popup's load and save buttons open the
// chooser on the person's player-settings files; the chooser lists them, takes a picked or
// typed name and loads or saves the options under it.
#include "game/player_sets.h"

#include <filesystem>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/escape_hooks.h"
#include "game/game_files.h"
#include "net/chat.h"
#include "screens/options_hooks.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "sound/sound_cues.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/user_files.h"

namespace {

constexpr const char* kChooser = "GAMEFILE";
constexpr const char* kGameFolderSets = "INI\\PlayerSet\\";
// The chooser's codes: its title (content) and OK (activate); the name edit; the file list.
constexpr int kChooserTitle = 1188, kChooserDone = 1188, kChooserName = 1190, kChooserList = 1199;

std::vector<FileListRow>& listedSets()
{
    static std::vector<FileListRow> rows;
    return rows;
}

void title(HookCall& c) { c.setText(chooserRequest().caller); }

// The name edit shows the chooser's name (when it opens, and when a row is picked); what the
// person types stays in it (content 1190 keeps it).
void showName(Cobjects* root)
{
    walkTree(root, -1, [](Cobjects* w) {
        if (w->obData == kChooserName && w->type == 17)
            static_cast<Cobstring*>(w)->setText(playerSetName().c_str(), false);
    });
}

// Changed 1190: the typed name.
void nameTyped(HookCall& c)
{
    if (c.text == nullptr)
        return;
    const char* text = textOf(c.text);
    playerSetName() = text != nullptr ? text : "";
}

// Content 1199: the person's player settings and the game's own, by name.
void setList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    std::vector<FileListRow>& rows = listedSets();
    list.saveSelection();
    list.clearRows(true);
    std::vector<FileListRow> own, bundled;
    fillFileList(playerSetFolder().c_str(), own, "", ".INI", true);
    fillFileList(kGameFolderSets, bundled, "", ".INI", true);
    rows = own;
    for (const FileListRow& b : bundled) {
        bool listed = false;
        for (const FileListRow& r : own)
            listed = listed || r.data == b.data;
        if (!listed)
            rows.push_back(b);
    }
    int32_t named = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].value = int(i) + 1;
        list.addTextRowWithin(rows[i].text.c_str(), rows[i].value, rows[i].value);
        if (named == 0 && rows[i].data == playerSetName())
            named = rows[i].value;
    }
    list.layoutRows();
    list.restoreSelection(false);
    // The lit row is the one the chooser's name names, picked or typed (none for a new name).
    lightChosenRow(list, named);
}

// Changed 1199: the picked file's name goes into the name edit.
void setPicked(HookCall& c)
{
    const int32_t value = c.list != nullptr ? c.list->getValue() : 0;
    const std::vector<FileListRow>& rows = listedSets();
    if (value < 1 || size_t(value) > rows.size())
        return;
    playerSetName() = rows[size_t(value) - 1].data;
    showName(c.panel.root);
}

// Activate 1188 (and double-click 1199): loads or saves under the chosen name, then closes
// the chooser (the options popup comes back). A name that cannot be used keeps it open.
void chooserDone(HookCall& c)
{
    if (c.widget.obAction == kChooserList)
        setPicked(c);
    ChooserRequest& request = chooserRequest();
    const std::string name = playerSetName();
    if (const std::string problem = saveNameProblem(name); !problem.empty()) {
        addChatLine("Player settings: %s", {problem.c_str()});
        c.keepOpen = true;
        return;
    }
    if (request.value1 == 1) {
        if (failed(savePlayerSet(gGameOptions, name))) {
            addChatLine("The player settings could not be saved as %s", {name.c_str()});
            c.keepOpen = true;
            return;
        }
        addChatLine("Player settings saved as %s", {name.c_str()});
    } else {
        if (failed(loadPlayerSet(gGameOptions, name))) {
            addChatLine("There are no player settings named %s", {name.c_str()});
            c.keepOpen = true;
            return;
        }
        // The loaded options hold from now on, and at the next start too.
        applySoundSettings();
        keepOptionChanges();
        addChatLine("Player settings %s loaded", {name.c_str()});
    }
    request.result = request.value2;
    c.panel.closePopup(false);
}

} // namespace

ChooserRequest& chooserRequest()
{
    static ChooserRequest request;
    return request;
}

std::string& playerSetName()
{
    static std::string name;
    return name;
}

void openPlayerSetDialog(const char* title, int32_t mode, std::string& nameBuffer, int32_t returnCode)
{
    ChooserRequest& request = chooserRequest();
    request.caller = title != nullptr ? title : "";
    request.folder = "PlayerSet\\";
    request.extension = ".INI";
    request.value1 = mode;
    request.value2 = returnCode;
    request.result = 0;
    if (&nameBuffer != &playerSetName())
        playerSetName() = nameBuffer;
    if (CHap* chooser = openScreenPopup(kChooser, kPopupCentred))
        showName(chooser->root);
}

std::string playerSetFolder() { return (personalConfigFolder() / "PlayerSet" / "").string(); }

HRESULT savePlayerSet(const GameOptions& options, const std::string& name)
{
    if (!saveNameProblem(name).empty())
        return E_FAIL;
    const std::string folder = playerSetFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return writeOptionsIni(options, name.c_str(), folder.c_str());
}

HRESULT loadPlayerSet(GameOptions& options, const std::string& name)
{
    if (!saveNameProblem(name).empty())
        return E_FAIL;
    std::error_code ec;
    if (std::filesystem::exists(playerSetFolder() + name + ".INI", ec))
        return readOptionsIni(options, name.c_str(), playerSetFolder().c_str());
    return readOptionsIni(options, name.c_str(), kGameFolderSets);
}

void registerPlayerSetHooks()
{
    addScreenHook(HookKind::Activate, 1180,
                  [](HookCall&) { openPlayerSetDialog("Load Player Settings", 0, playerSetName(), 12); });
    addScreenHook(HookKind::Activate, 1181,
                  [](HookCall&) { openPlayerSetDialog("Save Player Settings", 1, playerSetName(), 13); });
    addScreenHook(HookKind::Content, kChooserTitle, title);
    addScreenHook(HookKind::Content, kChooserName, [](HookCall& c) { c.clearEdit = false; });
    addScreenHook(HookKind::Changed, kChooserName, nameTyped);
    addScreenHook(HookKind::Content, kChooserList, setList);
    addScreenHook(HookKind::Changed, kChooserList, setPicked);
    addScreenHooks(HookKind::Activate, {kChooserDone}, chooserDone);
    addScreenHook(HookKind::DoubleClick, kChooserList, chooserDone);
    addHardWiredScreen(kChooser);
}
