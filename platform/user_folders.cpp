// The person's own folders under the XDG base folders.
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Only absolute paths count, from HOME first and then the password database. The text from
// getpwuid lies in storage that a later call may overwrite, so it is copied into a path at once.
fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home != nullptr && home[0] == '/') return fs::path(home);
    // No home at all: the temporary folder still keeps the files out of the game folder.
    return fs::path("/tmp");
}

fs::path baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return fs::path(value);
    return homeFolder() / underHome;
}

} // namespace

fs::path configHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

fs::path dataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

fs::path keyFolder(const fs::path& base, std::string_view keyPath) {
    std::vector<std::string> names;
    size_t start = 0;
    // For "Software\Maker\Product" (22 characters) the pieces start at 0, 9 and 15; after the
    // last, start becomes 23 and the loop ends.
    while (start <= keyPath.size()) {
        size_t end = keyPath.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = keyPath.size();
        std::string name(keyPath.substr(start, end - start));
        start = end + 1;
        if (isPlainFileName(name, 255)) names.push_back(std::move(name));
    }
    // A key that is just "Software" keeps its only level. The comparison uses a lower-case copy,
    // so the folder names keep their case.
    if (names.size() > 1) {
        std::string first = names.front();
        for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (first == "software") names.erase(names.begin());
    }
    // The result is thus a folder below base and not base itself.
    if (names.empty()) names.push_back("settings");
    fs::path folder = base;
    for (const std::string& name : names) folder /= name;
    return folder;
}

} // namespace plat
