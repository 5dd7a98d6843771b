// The command line: every option, any order, missing and bad values, unknown words.
#include "game/command_line.h"

#include <gtest/gtest.h>

namespace {

// The defaults repeat what the test loop puts into the settings before parsing, so a row names
// just the fields its line changes. The player, session and last host texts here and in the loop
// must be kept equal.
struct Expected {
    uint32_t mode = 0;
    bool mapEditor = false;
    std::string player = "PLAYER";
    std::string session = "New Game";
    std::string lastHost = "10.0.0.9";
    std::string connect = "";
    uint32_t port = 0;
    std::string password = "";
};

struct Case {
    std::vector<std::string> args;
    Expected expected;   // also the untouched state when the line is refused
    // Empty means the line must be accepted; the loop reads success or refusal from this alone.
    std::string error;   // part of the message when the line is refused
};

// Each call starts from fresh defaults and returns its own copy, so no row can affect another.
Expected with(auto change) {
    Expected e;
    change(e);
    return e;
}

TEST(CommandLine, OptionsInAnyOrderAndTheirErrors) {
    // Rows that look alike differ in the rule they pin. Of two "-host" values the first stays, and
    // "-client" decides the mode in either order while the session name is still taken. "-x" is
    // accepted as a session name, but "-player" after "-client" is read as the next option.
    // Lengths are cut in bytes: 17 letters become 15, and 14 letters plus a two-byte one would
    // make 16, so 14 remain.
    const Case cases[] = {
        {{}, {}, ""},
        {{"-host", "My Game"}, with([](Expected& e) { e.mode = 1; e.session = "My Game"; }), ""},
        {{"-host=My Game"}, with([](Expected& e) { e.mode = 1; e.session = "My Game"; }), ""},
        {{"-host"}, with([](Expected& e) { e.mode = 1; }), ""},
        {{"-host", "-x"}, with([](Expected& e) { e.mode = 1; e.session = "-x"; }), ""},
        {{"-client", "192.168.1.5"},
         with([](Expected& e) { e.mode = 2; e.lastHost = "192.168.1.5"; e.connect = "192.168.1.5"; }), ""},
        {{"-client"}, with([](Expected& e) { e.mode = 2; e.connect = "10.0.0.9"; }), ""},
        {{"-client", "-player", "Ann Lee"},
         with([](Expected& e) { e.mode = 2; e.connect = "10.0.0.9"; e.player = "Ann Lee"; }), ""},
        {{"-player", "Ann", "-host", "G", "-mapedit"},
         with([](Expected& e) { e.mode = 1; e.session = "G"; e.player = "Ann"; e.mapEditor = true; }), ""},
        {{"-mapedit", "-host", "G"}, with([](Expected& e) { e.mode = 1; e.session = "G"; e.mapEditor = true; }), ""},
        {{"-host", "G", "-client", "h"},
         with([](Expected& e) { e.mode = 2; e.session = "G"; e.lastHost = "h"; e.connect = "h"; }), ""},
        {{"-client", "h", "-host", "G"},
         with([](Expected& e) { e.mode = 2; e.session = "G"; e.lastHost = "h"; e.connect = "h"; }), ""},
        {{"-host", "A", "-host", "B"}, with([](Expected& e) { e.mode = 1; e.session = "A"; }), ""},
        {{"-player"}, {}, ""},
        {{"-player", "ABCDEFGHIJKLMNOPQ"}, with([](Expected& e) { e.player = "ABCDEFGHIJKLMNO"; }), ""},
        // A two-byte letter that would straddle the limit is left out whole.
        {{"-player", "ABCDEFGHIJKLMN\xC3\xA9"}, with([](Expected& e) { e.player = "ABCDEFGHIJKLMN"; }), ""},
        // Bytes that begin no UTF-8 sequence (single-byte text) are characters of their own:
        // the cut falls between them.
        {{"-player", std::string(20, '\x80')}, with([](Expected& e) { e.player = std::string(15, '\x80'); }), ""},
        {{"-host", std::string(300, '\xBF')},
         with([](Expected& e) { e.mode = 1; e.session = std::string(259, '\xBF'); }), ""},
        {{"-port", "2302"}, with([](Expected& e) { e.port = 2302; }), ""},
        {{"-port=65535"}, with([](Expected& e) { e.port = 65535; }), ""},
        {{"-maxplayers", "8"}, {}, ""},
        {{"-pw", "open sesame", "-host", "G"},
         with([](Expected& e) { e.mode = 1; e.session = "G"; e.password = "open sesame"; }), ""},
        {{"-port", "65536"}, {}, "-port"},
        {{"-port", "23x"}, {}, "-port"},
        {{"-port", "-5"}, {}, "-port"},
        {{"-port"}, {}, "-port"},
        {{"-port", "-host", "G"}, {}, "-port"},
        {{"-maxplayers"}, {}, "-maxplayers"},
        {{"-maxplayers", "many"}, {}, "-maxplayers"},
        {{"-pw"}, {}, "-pw"},
        {{"-pw="}, {}, "-pw"},
        {{"-player", "Bob", "-bogus"}, {}, "unknown option \"-bogus\""},
        {{"-hostile"}, {}, "unknown option"},
        {{"-mapedit", "now"}, {}, "\"now\" is not an option"},
        {{"-mapedit=1"}, {}, "takes no value"},
        {{"-player", "Bob", "-port", "x"}, {}, "-port"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Brackets show where each argument ends, since some contain spaces: "[-host] [My Game] ".
        for (const std::string& a : c.args) line += "[" + a + "] ";
        SCOPED_TRACE(line);
        NetworkSettings net;
        net.playerName = "PLAYER";
        net.sessionName = "New Game";
        net.lastHostIp = "10.0.0.9";
        LaunchOptions launch;
        // Starts non-empty so that an accepted line proves the parser clears the message. No
        // expected fragment occurs in "stale", so a refusal that writes nothing fails too.
        std::string error = "stale";
        const bool ok = parseCommandLine(c.args, net, launch, error);
        EXPECT_EQ(ok, c.error.empty()) << error;
        if (ok) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // Compared after refusals as well: "-player Bob -port x" must still leave "PLAYER",
        // although the name came before the bad port. A parser that stored values as it read them
        // would fail here.
        const Expected& e = c.expected;
        EXPECT_EQ(launch.networkMode, e.mode);
        EXPECT_EQ(launch.mapEditor, e.mapEditor);
        EXPECT_EQ(net.playerName, e.player);
        EXPECT_EQ(net.sessionName, e.session);
        EXPECT_EQ(net.lastHostIp, e.lastHost);
        EXPECT_EQ(net.connectAddress, e.connect);
        EXPECT_EQ(net.port, e.port);
        EXPECT_EQ(net.sessionPassword, e.password);
    }
}

} // namespace
