// The person's own folders and the notice of files written there.
#include "world/user_files.h"

#include <atomic>
#include <system_error>

#include "platform/user_folders.h"
#include "world/settings.h"

namespace fs = std::filesystem;

namespace {

// Works out the folders for the person's own files and passes word of written files to one
// registered callback. Saved games and named subfolders build on the data folder unless the
// setting is absolute. The callback is atomic, so it can be set while another thread sends a
// notice.
std::atomic<FileNotice> gNotice{nullptr};

std::string withSlash(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

} // namespace

fs::path personalConfigFolder() { return plat::keyFolder(plat::configHome(), kSettingsKey); }

fs::path personalDataFolder() { return plat::keyFolder(plat::dataHome(), kSettingsKey); }

std::string saveGameFolder() {
    std::string setting = gRegistrySettings.saveGamePath;
    for (char& c : setting)
        if (c == '\\') c = '/';
    if (!setting.empty() && setting.front() == '/') return withSlash(fs::path(setting));
    // A relative folder may not climb out of the data folder.
    fs::path folder = personalDataFolder();
    // "Savegame/" ends in an empty part, which is skipped; of "../x" only "x" is added.
    for (const fs::path& part : fs::path(setting))
        if (!part.empty() && part != "." && part != "..") folder /= part;
    return withSlash(folder);
}

std::string personalDataSubfolder(const char* name) { return withSlash(personalDataFolder() / name); }

bool makePersonalFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder itself is tested, because create_directories also returns false when it already
    // exists.
    return fs::is_directory(folder, ec);
}

void setFileNotice(FileNotice notice) { gNotice = notice; }

void noticeFile(const char* what, const std::string& path) {
    // Loaded once, so the pointer tested is the pointer called.
    if (const FileNotice notice = gNotice.load()) notice(what, path);
}
