// Popup screens.
#include "display/popups.h"

#include <mutex>

namespace {
// Opened and closed on the user-interface thread only.
std::vector<std::string> gOpen;
}

void openScreenPopup(const char* name, int32_t) {
    if (name != nullptr) gOpen.emplace_back(name);
}

const std::vector<std::string>& openPopups() { return gOpen; }

int closeAllPopups() {
    const int closed = static_cast<int>(gOpen.size());
    gOpen.clear();
    return closed;
}
