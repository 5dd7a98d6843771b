// The person's own folders, apart from the game folder: settings and options under
// $XDG_CONFIG_HOME (else ~/.config), saved games, logs and backups under $XDG_DATA_HOME
// (else ~/.local/share), each in a folder named after the game's settings key.
#pragma once
#include <filesystem>
#include <string_view>

namespace plat {

// The base folders; a variable that is unset or not an absolute path is ignored.
std::filesystem::path configHome();
std::filesystem::path dataHome();

// The folder a settings key names below a base folder: "Software\\Maker\\Product" becomes
// <base>/Maker/Product (a leading "Software" level is dropped; names that could leave the
// folder are skipped).
std::filesystem::path keyFolder(const std::filesystem::path& base, std::string_view keyPath);

} // namespace plat
