// The machine settings store: one text file per key, one "name=type:value" line per value.
#include "platform/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/user_folders.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

constexpr uint64_t kMaxSettingsFileSize = 1u << 20;

// "Software\\Maker\\Product" becomes "<config>/Maker/Product.ini".
fs::path fileForKey(std::string_view keyPath) {
    fs::path file = keyFolder(configHome(), keyPath);
    // Appending with += keeps a dot inside the last name: "Game 1.5" gives "Game 1.5.ini", where
    // replace_extension would give "Game 1.ini".
    file += ".ini";
    return file;
}

// The counterpart of unescape. Line breaks must not reach the file raw, because load() splits it
// by lines. An equals sign is escaped in names alone, since the first bare one ends the name: the
// name a=b with the text c=d is written as a\=b=s:c=d.
void escapeInto(std::string& out, std::string_view text, bool isName) {
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=':
            if (isName) {
                out += "\\=";
                break;
            }
            out += c;
            break;
        default: out += c;
        }
    }
}

// Reads escaped text up to stop (or the end); false on a broken escape.
bool unescape(std::string_view text, size_t& pos, char stop, std::string& out) {
    while (pos < text.size() && text[pos] != stop) {
        char c = text[pos++];
        if (c == '\\') {
            if (pos >= text.size()) return false;
            const char e = text[pos++];
            switch (e) {
            case '\\': c = '\\'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case '=': c = '='; break;
            default: return false;
            }
        }
        out += c;
    }
    return true;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Only A to Z are folded, so the order does not depend on the locale. When one name begins the
// other, the shorter goes first: "Vol" before "volume". The map takes two names as the same when
// neither is less, as with "Volume" and "VOLUME".
bool SettingsStore::NameLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

SettingsStore::SettingsStore(std::string_view keyPath) : file_(fileForKey(keyPath)) {}

SettingsStore::SettingsStore(std::string_view keyPath, const fs::path& file) : file_(file) {}

// Adds to what the store already holds: a good line replaces the value of the same name, and names
// the file lacks keep theirs.
bool SettingsStore::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return true;   // no file yet: every value keeps its default
    // Read whole, within a bound no real settings file comes near.
    const fs::path absolute = fs::absolute(file_, ec);
    const std::optional<std::vector<uint8_t>> data =
        ec ? std::nullopt : readFile(absolute.string(), kMaxSettingsFileSize);
    if (!data) return false;   // unreadable, or far too large to be a settings file
    std::istringstream in(std::string(data->begin(), data->end()));
    bool clean = true;
    std::string line;
    while (std::getline(in, line)) {
        // Lets a file with CRLF line ends load. save() writes a carriage return inside a value as
        // an escape, so none is lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t pos = 0;
        std::string name;
        const bool nameOk = unescape(line, pos, '=', name);
        // The length test has to come before the indexed reads. In Speed=n:12 the name stops at
        // pos 5, the type is at 6, the colon at 7 and the value starts at 8. Speed=s: still
        // passes, as an empty string.
        if (!nameOk || name.empty() || pos + 2 >= line.size() || line[pos] != '=' || line[pos + 2] != ':') {
            clean = false;
            continue;
        }
        const char type = line[pos + 1];
        pos += 3;
        Value value;
        if (type == 's') {
            if (!unescape(line, pos, '\0', value.text)) {
                clean = false;
                continue;
            }
        } else if (type == 'n') {
            const std::string digits = line.substr(pos);
            char* end = nullptr;
            errno = 0;
            // strtoull accepts a minus sign and wraps the value round, so that is refused
            // beforehand. Then errno reports a 64-bit overflow, end shows trailing characters
            // (12x), and the last test keeps to 32 bits: 4294967295 is taken, 4294967296 is not.
            const unsigned long long n = digits.empty() || digits[0] == '-' ? 0 : std::strtoull(digits.c_str(), &end, 10);
            if (digits.empty() || digits[0] == '-' || errno != 0 || end == nullptr || *end != '\0' || n > 0xFFFFFFFFull) {
                clean = false;
                continue;
            }
            value.isNumber = true;
            value.number = static_cast<uint32_t>(n);
        } else {
            clean = false;
            continue;
        }
        values_.insert_or_assign(std::move(name), std::move(value));
    }
    return clean;
}

bool SettingsStore::save() const {
    std::string text = "# Dunmark settings: name=s:text or name=n:number\n";
    // The map's order leaves the file sorted by name, whatever order the values were set in.
    for (const auto& [name, value] : values_) {
        escapeInto(text, name, true);
        if (value.isNumber) {
            text += "=n:" + std::to_string(value.number);
        } else {
            text += "=s:";
            escapeInto(text, value.text, false);
        }
        text += '\n';
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    const fs::path absolute = fs::absolute(file_, ec);
    if (ec) return false;
    const ConstBuffer buffer{text.data(), text.size()};
    return writeFileReplacing(absolute.string(), &buffer, 1);
}

bool SettingsStore::getString(std::string_view name, std::string& value, size_t maxLength) const {
    const auto it = values_.find(name);
    // maxLength leaves room for a terminating zero: 8 admits up to 7 bytes, and 0 admits nothing.
    if (it == values_.end() || it->second.isNumber || it->second.text.size() >= maxLength) return false;
    value = it->second.text;
    return true;
}

bool SettingsStore::getNumber(std::string_view name, uint32_t& value) const {
    const auto it = values_.find(name);
    if (it == values_.end() || !it->second.isNumber) return false;
    value = it->second.number;
    return true;
}

void SettingsStore::setString(std::string_view name, std::string_view value) {
    // load() counts a line with an empty name as damaged, so none may enter the store.
    if (name.empty()) return;
    Value v;
    v.text = std::string(value);
    // The old entry's value is replaced whole, so a number can become a string, but the map keeps
    // the name as first spelt: setting VOLUME after Volume changes the entry still called Volume.
    values_.insert_or_assign(std::string(name), std::move(v));
}

void SettingsStore::setNumber(std::string_view name, uint32_t value) {
    if (name.empty()) return;
    Value v;
    v.isNumber = true;
    v.number = value;
    values_.insert_or_assign(std::string(name), std::move(v));
}

} // namespace plat
