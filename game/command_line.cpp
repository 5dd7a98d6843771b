// The command line parser.
#include "game/command_line.h"

#include <charconv>
#include <string_view>

#include "core/text_chars.h"

namespace {

// Turns the program's argument words into network settings and launch options in two passes. The
// first matches each word against the option table and collects one value per option; the second
// checks those values and applies them to copies in table order. The caller's settings are
// replaced only after every option has passed, so a bad command line changes nothing but the error
// text.
enum class Takes { Nothing, Text, Number };

// The name must match exactly, including case and dashes. takes decides whether a value is refused
// or looked for in the next word.
struct Option {
    const char* name;
    Takes takes;
};

// The position in this table indexes given and values and sets the order in which options are
// applied, so with several bad values the earliest entry here is the one reported. A new entry
// also needs a branch in parseCommandLine's second pass; without one it is accepted and has no
// effect.
constexpr Option kOptions[] = {
    {"-host", Takes::Text},   {"-client", Takes::Text},     {"-player", Takes::Text}, {"-port", Takes::Number},
    {"-maxplayers", Takes::Number}, {"-pw", Takes::Text}, {"-mapedit", Takes::Nothing},
    {"-builder", Takes::Nothing}, {"--script", Takes::Text}, {"-h", Takes::Nothing}, {"--help", Takes::Nothing},
};
constexpr size_t kOptionCount = std::size(kOptions);

// Both limits count bytes, not characters; the usage text repeats the 15.
constexpr size_t kPlayerNameLength = 15;
constexpr size_t kNetworkTextLength = 259;

// The option a word names, with or without "=value" behind it; kOptionCount when none.
size_t optionIndex(std::string_view word) {
    // Without a "=" find returns npos and substr keeps the whole word; "-port=80" is looked up as
    // "-port".
    const std::string_view name = word.substr(0, word.find('='));
    for (size_t i = 0; i < kOptionCount; ++i) {
        if (name == kOptions[i].name) return i;
    }
    return kOptionCount;
}

// Cuts a text to at most maxLength bytes without splitting a character.
std::string cutText(std::string_view text, size_t maxLength) { return headOfWholeChars(text, maxLength); }

// A decimal number within [low, high]; nothing else (no sign, blanks or trailing text).
bool parseNumber(std::string_view text, uint32_t low, uint32_t high, uint32_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    // Parsed in 64 bits so that 4294967296 is compared with high instead of wrapping to 0; still
    // longer numbers fail through ec.
    uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "80x" fails because parsing stops before the end of the text. On any failure value keeps
    // what it held.
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

} // namespace

const char* commandLineUsage() {
    return "usage: dunmark [-host SESSION] [-client ADDRESS] [-player NAME] [-port NUMBER]\n"
           "               [-maxplayers NUMBER] [-pw PASSWORD] [-mapedit] [-builder] [--script FILE] [-h|--help]\n"
           "Run it from the game folder (from the project's folder: cd data && ../build/dunmark).\n"
           "  -host SESSION     host a network game under that session name\n"
           "  -client ADDRESS   join the host at that address (none: the last host joined)\n"
           "  -player NAME      play under that name (at most 15 bytes)\n"
           "  -port NUMBER      network port, 0 to 65535 (0: the default)\n"
           "  -maxplayers N     accepted and not used: a session holds at most 16 players\n"
           "  -pw PASSWORD      session password: a host refuses joiners without it\n"
           "  -mapedit          start the map editor\n"
           "  -builder          start the screen builder\n"
           "  --script FILE     run the steps of FILE (one a line), then exit: 0, or 1 naming the\n"
           "                    failing line\n"
           "  -h, --help        this text\n"
           "exit status: 0 the program was closed (also during the search for a host: Escape, the\n"
           "  window's close, Ctrl+C or SIGTERM), 1 a script unread or a step of it failed, 2 a bad\n"
           "  command line, 3 no window could be opened, 4 the network game could not be hosted or\n"
           "  joined (no host answered within 60 s, or it refused), 5 not started from a game folder\n"
           "  (or its screen files are damaged or lack a screen the game needs)\n";
}

// On false, error says what was wrong and network and launch are untouched; on true, error is
// empty.
bool parseCommandLine(const std::vector<std::string>& args, NetworkSettings& network, LaunchOptions& launch,
                      std::string& error) {
    // The value each option was given with (first occurrence), and whether it was given.
    bool given[kOptionCount] = {};
    std::string values[kOptionCount];

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const size_t index = optionIndex(word);
        // A bare word gets this far only when no option before it took it as its value.
        if (index == kOptionCount) {
            error = word.starts_with('-') ? "unknown option \"" + word + "\""
                                          : "\"" + word + "\" is not an option (options begin with \"-\")";
            return false;
        }
        const Option& option = kOptions[index];
        // The first "=" splits the word and later ones belong to the value: "-pw=a=b" gives "a=b".
        const size_t equals = word.find('=');
        std::string value;
        if (equals != std::string::npos) {
            if (option.takes == Takes::Nothing) {
                error = std::string(option.name) + " takes no value";
                return false;
            }
            value = word.substr(equals + 1);
        } else if (option.takes != Takes::Nothing && i + 1 < args.size() && optionIndex(args[i + 1]) == kOptionCount) {
            // The next word is taken unless it names an option, so "-host -client" leaves the host
            // value empty while "-player -Bob" takes "-Bob". A value that equals an option's name
            // has to be written with "=", as in "-player=-host". Advancing i keeps the value from
            // being read as an option itself.
            value = args[++i];
        }
        // The first occurrence wins. A repeat is dropped only after its value has been consumed,
        // and that value is not checked: "-port 1 -port x" gives port 1.
        if (given[index]) continue;
        given[index] = true;
        values[index] = std::move(value);
    }

    NetworkSettings net = network;
    LaunchOptions next = launch;
    bool host = false;
    bool client = false;
    // Runs in table order, whatever order the words were typed in.
    for (size_t index = 0; index < kOptionCount; ++index) {
        if (!given[index]) continue;
        const std::string_view name = kOptions[index].name;
        const std::string& value = values[index];
        // A value the cut leaves empty (nothing but UTF-8 continuation bytes in reach) keeps
        // the current text, as an empty value does.
        if (name == "-host") {
            if (const std::string cut = cutText(value, kNetworkTextLength); !cut.empty()) net.sessionName = cut;
            host = true;
        } else if (name == "-client") {
            if (const std::string cut = cutText(value, kNetworkTextLength); !cut.empty()) net.lastHostIp = cut;
            // Uses lastHostIp whether it was just set or remembered, which is how "-client"
            // without an address joins the last host.
            net.connectAddress = net.lastHostIp;
            client = true;
        } else if (name == "-player") {
            if (const std::string cut = cutText(value, kPlayerNameLength); !cut.empty()) net.playerName = cut;
        } else if (name == "-port") {
            // Unlike the text options above, an empty value is an error here and does not keep the
            // current port.
            if (!parseNumber(value, 0, 65535, net.port)) {
                error = value.empty() ? "-port needs a port number (0 to 65535)"
                                      : "-port needs a port number (0 to 65535), not \"" + value + "\"";
                return false;
            }
        } else if (name == "-maxplayers") {
            // The number is checked and then dropped, so a malformed one still stops the start.
            uint32_t ignored = 0;
            if (!parseNumber(value, 0, INT32_MAX, ignored)) {
                error = value.empty() ? "-maxplayers needs a number"
                                      : "-maxplayers needs a number, not \"" + value + "\"";
                return false;
            }
        } else if (name == "-pw") {
            if (value.empty()) {
                error = "-pw needs a password";
                return false;
            }
            net.sessionPassword = value;
        } else if (name == "-mapedit") {
            next.mapEditor = true;
        } else if (name == "-builder") {
            next.builder = true;
        } else if (name == "-h" || name == "--help") {
            next.help = true;
        } else if (name == "--script") {
            if (value.empty()) {
                error = "--script needs a file";
                return false;
            }
            next.scriptFile = value;
        }
    }
    // When both options are given, client overrides host and the mode is 2, though the session
    // name set by -host stays. With neither, the mode keeps the caller's value.
    if (host) next.networkMode = 1;
    if (client) next.networkMode = 2;

    // Nothing can fail from here on, so both results reach the caller together.
    network = std::move(net);
    launch = next;
    error.clear();
    return true;
}
