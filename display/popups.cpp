// Popup screens.
#include "display/popups.h"

#include <algorithm>

#include "display/panel.h"

namespace {
// Opened and closed on the user-interface thread only.
std::vector<std::string> gOpen;
}

CHap* openScreenPopup(const char* name, int32_t value)
{
    if (name == nullptr)
        return nullptr;
    gOpen.emplace_back(name);
    CHap* panel = findScreen(name);
    if (panel != nullptr)
        panel->openPopup(value, nullptr);
    return panel;
}

const std::vector<std::string>& openPopups() { return gOpen; }

int closeAllPopups()
{
    const int closed = static_cast<int>(gOpen.size());
    gOpen.clear();
    return closed;
}

void openPopupRoot(CHap*, bool) {}

void closePopupRoot(CHap* panel, bool)
{
    if (panel == nullptr || panel->name() == nullptr)
        return;
    const auto it = std::find(gOpen.rbegin(), gOpen.rend(), std::string(panel->name()));
    if (it != gOpen.rend())
        gOpen.erase(std::next(it).base());
}
