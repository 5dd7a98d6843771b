// Unique temporary folders and files under the system's temporary folder ($TMPDIR or /tmp).
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

// Makes a new folder "<temp>/<prefix>-XXXXXX"; an empty path when it cannot be made.
inline std::filesystem::path makeTempFolder(const char* prefix) {
    const std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return {};
    return std::filesystem::path(name.data());
}

// Makes and opens a new file "<temp>/<prefix>-XXXXXX": its descriptor (-1 on failure), its
// path in `path`.
inline int makeTempFile(const char* prefix, std::string& path) {
    const std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    path = name.data();
    return fd;
}
