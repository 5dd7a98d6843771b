// The hook tables and the dispatchers panelHooks() calls.
#include "screens/screen_hooks.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "display/panel.h"
#include "display/widget.h"

namespace {
struct HookTables {
    std::array<std::unordered_map<int, WidgetHook>, size_t(HookKind::Count)> byKind;
    std::set<int> quietData, quietActions;
    std::vector<std::string> screens;
    std::vector<NotifyHook> notify;
};
HookTables& tables()
{
    static HookTables t;
    return t;
}
} // namespace

void addScreenHook(HookKind kind, int code, WidgetHook handler) { tables().byKind[size_t(kind)][code] = handler; }
void addHandledDataCode(int code) { tables().quietData.insert(code); }
void addHandledActionCode(int code) { tables().quietActions.insert(code); }
void addNotifyHook(NotifyHook handler) { tables().notify.push_back(handler); }

void addHardWiredScreen(const char* name)
{
    auto& s = tables().screens;
    if (std::find(s.begin(), s.end(), name) == s.end())
        s.emplace_back(name);
}

void installScreenHooks() {}

bool screenDataCodeHandled(int code)
{
    const auto& t = tables();
    for (HookKind k : {HookKind::Content, HookKind::State, HookKind::OwnerDraw})
        if (t.byKind[size_t(k)].count(code) != 0)
            return true;
    return t.quietData.count(code) != 0;
}

bool screenActionCodeHandled(int code)
{
    const auto& t = tables();
    for (HookKind k : {HookKind::Activate, HookKind::Changed, HookKind::DoubleClick, HookKind::Released})
        if (t.byKind[size_t(k)].count(code) != 0)
            return true;
    return t.quietActions.count(code) != 0;
}

const std::vector<std::string>& hardWiredScreenNames() { return tables().screens; }
