// The machine settings store: named string and 32-bit number values kept in a text file
// under $XDG_CONFIG_HOME (else ~/.config), one file per key path.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace plat {

class SettingsStore {
public:
    // keyPath is the game's own key, such as "Software\\Ravelstone\\Dunmark QV".
    explicit SettingsStore(std::string_view keyPath);
    // For tests: keep the file at an explicit place.
    SettingsStore(std::string_view keyPath, const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }

    // Reads the file; a missing file is an empty store. False on a damaged file (its good
    // lines are still taken) and on one that cannot be read or is over a megabyte (nothing
    // is taken).
    bool load();
    // Writes the file through a temporary file and rename.
    bool save() const;

    // A missing value, a value of the other type, or a string longer than
    // maxLength - 1 bytes leaves value unchanged and returns false.
    bool getString(std::string_view name, std::string& value, size_t maxLength) const;
    bool getNumber(std::string_view name, uint32_t& value) const;
    void setString(std::string_view name, std::string_view value);
    void setNumber(std::string_view name, uint32_t value);

private:
    struct Value {
        bool isNumber = false;
        uint32_t number = 0;
        std::string text;
    };
    // Value names compare without case, as the game's settings always did.
    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::filesystem::path file_;
    std::map<std::string, Value, NameLess> values_;
};

} // namespace plat
