// make_screens: writes the bundled screen files (HAPSQV\<NAME>.HAPX) from their readable
// sources (HAPSQV\source\<NAME>.screen) through the screen writer. One source file makes one
// screen file; a source that holds several panels (the screen cache) writes them all, in
// source order. The output depends on the sources alone, so a fresh clone regenerates the
// bundled files byte for byte.
//   make_screens [--data DIR] [--out GAMEFOLDER] [NAME...]   (the game folder "data" of the folder
//   it is started in unless --data names another)
//
// The source, one line each (blank lines and lines starting with '#' are comments):
//   panel NAME [host=SCREEN/WIDGET] [autorefresh] [popupmenu] [notes="..."]
//   TYPE NAME X,Y WxH [key=value ...] [overlay]
// The first widget after a panel line is its root; indentation (two spaces a level) places
// every other widget under the last widget one level out. NAME "-" leaves a widget unnamed.
// Types: null box text edit picture list scroll slider words, and button (a text widget
// that is clickable, skinned, lit under the mouse and centred). In a quoted text \n breaks
// the line and \" is a quote. Keys:
//   style=N flags=HEX (replaces the type's flags) +flags=HEX (added) state=HEX id=N
//   xc=A,B,C,D action=N data=N fmt=N tip="" tipon="" tipgrid="" xp=""
//   text="" texton="" tmplt="" len=N just=N edit=HEX                (text, edit, button)
//   bitmap=A[,B] frame=N                                             (picture)
//   rowstyle=N header=NAME                                           (list)
//   red=LOW,HIGH stops=F thumb=F exp=F max=N                         (slider)
// The word overlay marks a widget laid over its siblings on purpose (kIntendedOverlay): the
// screen checker does not report its overlaps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/widget.h"
#include "game/wiring.h"
#include "tools/data_folder_argument.h"
#include "platform/files.h"

namespace {

// Turns the text sources into panels with widget trees in memory and hands these to the screen
// writer. main picks the sources and gives each its own SourceFile, whose read takes the file line
// by line: splitWords cuts a line, panelLine opens a panel, widgetLine builds a widget and hangs
// it in the tree, and applyKey sets its fields. Mistakes are gathered as pairs of place and
// message, so one run can show several of them, and a source with a mistake is not written. The
// SourceFile owns the panels and must outlive the save.
struct SourceError {
    std::string where;
    std::string what;
};

// The screen files' line break inside a text: the pilcrow byte, which the text drawing
// starts a new line at (a line feed would end the record's line).
constexpr char kLineBreak = char(0xB6);

// Splits a line into words; a double-quoted run is one word (quotes kept off), \" inside it
// is a quote and \n a line break (texts are broken into lines only where they say so).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    // An empty line gives no words and still succeeds, so the caller skips blank lines before it
    // looks at the first word.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        // A quote may open in the middle of a word, which is how key="some text" stays one word:
        // text="Go on" becomes text=Go on. A bare "" gives an empty word.
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            // Only \" and \n inside quotes are escapes; any other backslash is kept as a plain
            // character.
            if (quoted && line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == 'n')) {
                word += line[i + 1] == 'n' ? kLineBreak : '"';
                i += 2;
                continue;
            }
            word += line[i++];
        }
        if (quoted) {
            error = "a quoted text is not closed";
            return false;
        }
        words.push_back(word);
    }
    return true;
}

bool parseInt(const std::string& s, int64_t& v, bool hex = false)
{
    // Without this test an empty text would pass as 0, since the conversion stops at once at the
    // end of the string.
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    // The whole text must be used up, so 12x is refused instead of being read as 12.
    return end != nullptr && *end == '\0';
}

bool parseInts(const std::string& s, char sep, std::vector<int64_t>& out)
{
    size_t start = 0;
    while (true) {
        // For "10,20" the first cut is at 2 and the next piece starts at 3; no further separator
        // is found there, so that piece is the last. An empty piece, as in "3,,4" or "3,", fails
        // the whole list, though the numbers before it are already in out.
        const size_t cut = s.find(sep, start);
        int64_t v = 0;
        if (!parseInt(s.substr(start, cut == std::string::npos ? std::string::npos : cut - start), v))
            return false;
        out.push_back(v);
        if (cut == std::string::npos)
            return true;
        start = cut + 1;
    }
}

bool parseFloat(const std::string& s, float& v)
{
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end != nullptr && *end == '\0';
}

// Ties a source word to the widget type number it creates. Two words may share a number, as text
// and button do, so code that must tell them apart compares the word and not the type.
struct TypeWord {
    const char* word;
    int type;
};
constexpr TypeWord kTypes[] = {{"null", 0},    {"box", 1},    {"text", 3},   {"picture", 6}, {"edit", 17},
                               {"list", 19},   {"scroll", 20}, {"slider", 21}, {"words", 23},  {"button", 3}};

// A text widget that acts on a click: skinned, clickable, lit under the mouse.
constexpr uint32_t kButtonFlags = wflag::kSkinned | wflag::kClickable | wflag::kHoverLook;

// Reads one source and keeps its panels. The path opens the file and the label stands for it in
// messages. read is meant to be called once for an object, because it adds to the panels already
// there; the pointers in chain_ refer to widgets of the panel being built and own nothing.
class SourceFile {
public:
    SourceFile(std::string path, std::string label) : path_(std::move(path)), label_(std::move(label)) {}

    bool read(std::vector<SourceError>& errors);
    const std::vector<std::unique_ptr<CHap>>& panels() const { return panels_; }

private:
    // These three report failure by returning false with error filled in; read looks only at the
    // error text.
    bool widgetLine(const std::vector<std::string>& words, int depth, std::string& error);
    bool panelLine(const std::vector<std::string>& words, std::string& error);
    bool applyKey(Cobjects& w, const std::string& key, const std::string& value, std::string& error);

    std::string path_, label_;
    std::vector<std::unique_ptr<CHap>> panels_;
    std::vector<Cobjects*> chain_;   // the last widget at each depth
};

bool SourceFile::read(std::vector<SourceError>& errors)
{
    // Opened as binary so that line ends arrive alike on every platform; the carriage return is
    // taken off by hand below.
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        errors.push_back({label_, "cannot be read"});
        return false;
    }
    std::string line;
    int number = 0;
    // The caller's list may already hold entries, so success means that it has not grown during
    // this call.
    const size_t before = errors.size();
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        if (indent == line.size() || line[indent] == '#')
            continue;
        std::vector<std::string> words;
        std::string error;
        // The branch is empty on purpose: the error is already set, and the words must not be used
        // after a failed split.
        if (!splitWords(line, words, error)) {
        } else if (words[0] == "panel") {
            if (indent != 0)
                error = "a panel line is not indented";
            else
                panelLine(words, error);
        } else if (indent % 2 != 0) {
            error = "indentation is two spaces a level";
        } else {
            widgetLine(words, int(indent / 2), error);
        }
        // Reading goes on after a mistake so that later ones are shown too. A widget that failed
        // is missing from the tree, so its children may land elsewhere or be reported in turn;
        // this does no harm, as the source is refused anyway.
        if (!error.empty())
            errors.push_back({label_ + ":" + std::to_string(number), error});
    }
    if (panels_.empty())
        errors.push_back({label_, "defines no panel"});
    // A panel's root comes from a later line, so its absence can only be noticed once the whole
    // source has been read.
    for (const auto& p : panels_) {
        if (p->root == nullptr)
            errors.push_back({label_, std::string("panel ") + p->name() + " has no widgets"});
    }
    return errors.size() == before;
}

bool SourceFile::panelLine(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() < 2) {
        error = "a panel needs a name";
        return false;
    }
    // Built apart from panels_ and added only when all its words are understood; on an early
    // return the pointer frees it.
    auto panel = std::make_unique<CHap>();
    panel->hapname = newRecordText(words[1]);
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        // A word without = has eq at npos, which makes the key the whole word and the value empty.
        // A bare host therefore fails the slash test below instead of being an unknown word.
        const std::string key = w.substr(0, eq), value = eq == std::string::npos ? "" : w.substr(eq + 1);
        if (w == "autorefresh") {
            panel->flags |= pflag::kAutoRefresh;
        } else if (w == "popupmenu") {
            panel->flags |= pflag::kPopupMenu;
        } else if (key == "notes") {
            panel->buildnotes = newRecordText(value);
        } else if (key == "host") {
            const size_t slash = value.find('/');
            // Both sides of the slash must hold something: MAIN/LIST is cut at 4 into MAIN and
            // LIST, while /LIST and MAIN/ are refused.
            if (slash == std::string::npos || slash == 0 || slash + 1 == value.size()) {
                error = "host is SCREEN/WIDGET";
                return false;
            }
            panel->defaultparhap = newRecordText(value.substr(0, slash));
            panel->defaultparob = newRecordText(value.substr(slash + 1));
        } else {
            error = "unknown panel word " + w;
            return false;
        }
    }
    panels_.push_back(std::move(panel));
    // Forgets the widgets of the panel before, so that an indented line cannot hang a widget under
    // another panel's tree.
    chain_.clear();
    return true;
}

bool SourceFile::widgetLine(const std::vector<std::string>& words, int depth, std::string& error)
{
    if (panels_.empty()) {
        error = "a widget before the first panel";
        return false;
    }
    CHap& panel = *panels_.back();
    if (words.size() < 4) {
        error = "a widget is TYPE NAME X,Y WxH";
        return false;
    }
    const TypeWord* t = std::find_if(std::begin(kTypes), std::end(kTypes),
                                     [&](const TypeWord& k) { return words[0] == k.word; });
    if (t == std::end(kTypes)) {
        error = "unknown widget type " + words[0];
        return false;
    }
    std::vector<int64_t> at, size;
    // The position may be negative, but the size may not; a size of zero is accepted.
    if (!parseInts(words[2], ',', at) || at.size() != 2 || !parseInts(words[3], 'x', size) || size.size() != 2 ||
        size[0] < 0 || size[1] < 0) {
        error = "the place is X,Y WxH";
        return false;
    }
    // The checks of root and depth come before the widget is created, so their early returns have
    // nothing to destroy.
    if (depth == 0 && panel.root != nullptr) {
        error = "a panel has one root";
        return false;
    }
    // chain_ has one entry per level down to the last widget. After a widget at depth 1 it holds
    // two, so depth 2 is accepted and depth 3 is refused.
    if (depth > 0 && (int(chain_.size()) < depth)) {
        error = "indented deeper than its parent";
        return false;
    }
    // From here until it is hung in the tree the widget belongs to this function, which has to
    // destroy it on failure.
    auto* w = widgetOf(createWidget(t->type));
    if (w == nullptr) {
        error = "no widget class for " + words[0];
        return false;
    }
    if (words[1] != "-")
        w->obName = newRecordText(words[1]);
    w->obRect[0] = int32_t(at[0]);
    w->obRect[1] = int32_t(at[1]);
    // The rectangle is stored as edges and not as a size: 10,20 100x30 becomes 10, 20, 110, 50.
    w->obRect[2] = int32_t(at[0] + size[0]);
    w->obRect[3] = int32_t(at[1] + size[1]);
    w->owner = &panel;
    // The defaults for texts and buttons are set before the keys are applied, so that a key on the
    // line can override them.
    if (t->type == 3 || t->type == 17)
        w->u.text.teLen = 63;
    if (std::strcmp(t->word, "button") == 0) {
        w->obFlags |= kButtonFlags;
        w->u.text.teJust = 6;
    }
    bool ok = true;
    // Keys act in the order written, which matters where they touch the same field: flags=
    // replaces the whole word, so it drops a button's own flags and an overlay given before it,
    // while +flags= keeps them.
    for (size_t i = 4; ok && i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (words[i] == "overlay") {
            w->obFlags |= kIntendedOverlay;
        } else if (eq == std::string::npos) {
            error = "expected key=value or overlay, found " + words[i];
            ok = false;
        } else {
            // Cut at the first =, so the value itself may contain more of them.
            ok = applyKey(*w, words[i].substr(0, eq), words[i].substr(eq + 1), error);
        }
    }
    if (!ok) {
        destroyWidget(w);
        return false;
    }
    // The parent is the last widget one level out. With root, A and B in chain_, a new widget at
    // depth 1 goes under root, the list is cut back to root alone, and the new widget takes A's
    // place.
    if (depth == 0) {
        panel.root = w;
    } else {
        addChild(w, chain_[size_t(depth - 1)]);
    }
    chain_.resize(size_t(depth));
    chain_.push_back(w);
    return true;
}

bool SourceFile::applyKey(Cobjects& w, const std::string& key, const std::string& value, std::string& error)
{
    int64_t n = 0;
    float f = 0;
    std::vector<int64_t> list;
    // Buttons count as text here, since they are created with type 3.
    const bool text = w.type == 3 || w.type == 17;
    // Sets the message and gives back false, so that a caller can refuse a value in a single
    // return.
    auto bad = [&](const char* what) {
        error = key + ": " + what;
        return false;
    };
    auto setText = [](TextHandle& h, const std::string& v) { replaceRecordText(h, v); };
    if (key == "style" || key == "id" || key == "action" || key == "data" || key == "fmt") {
        if (!parseInt(value, n))
            return bad("a whole number");
        // The reference picks the field by key, so the five keys share one parse and one store.
        int32_t& field = key == "style" ? w.obStyle
                       : key == "id"    ? w.obUdef
                       : key == "action" ? w.obAction
                       : key == "data"  ? w.obData
                                        : w.obDatafmt;
        field = int32_t(n);
    } else if (key == "flags" || key == "+flags" || key == "state") {
        // Parsed in 64 bits, so a full word such as FFFFFFFF fits before it is narrowed to 32.
        if (!parseInt(value, n, true))
            return bad("a hexadecimal word");
        if (key == "flags")
            w.obFlags = uint32_t(n);
        else if (key == "+flags")
            w.obFlags |= uint32_t(n);
        else
            w.obState |= uint32_t(n);
    } else if (key == "xc") {
        if (!parseInts(value, ',', list) || list.size() != 4)
            return bad("four numbers");
        for (int i = 0; i < 4; ++i)
            w.obUdefxc[i] = uint8_t(list[size_t(i)]);
    } else if (key == "tip" || key == "tipon" || key == "tipgrid" || key == "xp") {
        // All four are plain texts that any widget type may carry, so no type is checked.
        TextHandle& h = key == "tip"      ? w.toolTip
                        : key == "tipon"  ? w.toolTipSel
                        : key == "tipgrid" ? w.toolTipGrid
                                           : w.obUdefxp;
        setText(h, value);
    } else if (key == "text" || key == "texton" || key == "tmplt") {
        if (!text)
            return bad("only for text widgets");
        setText(key == "text" ? w.u.text.teText : key == "texton" ? w.u.text.teTextSel : w.u.text.teTmplt, value);
        // The length grows to fit the text and is not lowered: 80 characters raise the 63 set at
        // creation to 80, and 10 leave it. A len= written after the text has the last word.
        if (int32_t(value.size()) > w.u.text.teLen)
            w.u.text.teLen = int32_t(value.size());
    } else if (key == "len" || key == "just" || key == "edit") {
        if (!text || (key == "edit" && w.type != 17))
            return bad("not for this widget type");
        // edit is a set of flags and read as hexadecimal; len and just are decimal.
        if (!parseInt(value, n, key == "edit"))
            return bad("a number");
        if (key == "len")
            w.u.text.teLen = int32_t(n);
        else if (key == "just")
            w.u.text.teJust = int32_t(n);
        else
            w.u.text.teEditFlags = uint32_t(n);
    } else if (key == "bitmap" || key == "frame") {
        if (w.type != 6)
            return bad("only for pictures");
        // bitmap takes one or two numbers and frame exactly one; with a single bitmap number the
        // second style keeps the value it had.
        if (!parseInts(value, ',', list) || list.empty() || list.size() > (key == "bitmap" ? 2u : 1u))
            return bad("numbers");
        if (key == "frame")
            w.u.picture.currframe = int32_t(list[0]);
        else
            for (size_t i = 0; i < list.size(); ++i)
                w.u.picture.bitmapstyles[i] = int32_t(list[i]);
    } else if (key == "rowstyle" || key == "header") {
        // The types list and words share the list part of the widget's data, so both take these
        // keys.
        if (w.type != 19 && w.type != 23)
            return bad("only for lists");
        if (key == "header")
            setText(w.u.list.headerhap, value);
        else if (!parseInt(value, n))
            return bad("a whole number");
        else
            w.u.list.defaultstyle = int32_t(n);
    } else if (key == "red" || key == "stops" || key == "thumb" || key == "exp" || key == "max") {
        if (w.type != 21)
            return bad("only for sliders");
        if (key == "red") {
            const size_t comma = value.find(',');
            float lo = 0, hi = 0;
            // Both ends are parsed before either is stored, so a bad pair leaves the range as it
            // was.
            if (comma == std::string::npos || !parseFloat(value.substr(0, comma), lo) ||
                !parseFloat(value.substr(comma + 1), hi))
                return bad("LOW,HIGH");
            w.u.slider.botredrange = lo;
            w.u.slider.topredrange = hi;
        } else if (key == "max") {
            if (!parseInt(value, n))
                return bad("a whole number");
            w.u.slider.imax = int32_t(n);
        } else {
            if (!parseFloat(value, f))
                return bad("a number");
            (key == "stops" ? w.u.slider.numstops : key == "thumb" ? w.u.slider.tabsize : w.u.slider.expnum) = f;
        }
    } else {
        return bad("unknown key");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage =
        "usage: make_screens [--data DIR] [--out GAMEFOLDER] [NAME...]\n"
        "  --data DIR          the game folder whose screen sources, HAPSQV/source/NAME.screen, it reads\n"
        "                      and whose screen files, HAPSQV/NAME.HAPX, it writes (default: data, under\n"
        "                      the folder it is started in); it must be there\n"
        "  --out GAMEFOLDER    write the screen files into that game folder's HAPSQV/ instead (it must\n"
        "                      be there)\n"
        "  NAME...             only the screens of these sources (default: every source)\n"
        "  -h, --help          this text\n";
    std::string data = "data", out;
    std::vector<std::string> only;
    ToolArguments args(argc, argv, "make_screens", usage);
    while (args.next()) {
        if (args.is("--data", 1))
            data = args.text();
        else if (args.is("--out", 1))
            out = args.text();
        else if (args.positional())
            only.push_back(args.arg());
        else
            args.refuse();
    }
    // The folder checks record their outcome in args, and the status is looked at once after them;
    // a value of 0 or more ends the run.
    args.needFolder(data);
    if (!out.empty())
        args.needFolder(out);
    if (args.status() >= 0)
        return args.status();
    // Filled in only after the checks, as the data folder has been checked already.
    if (out.empty())
        out = data;
    namespace fs = std::filesystem;
    const fs::path sourceFolder = fs::path(data) / "HAPSQV" / "source";
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceFolder, ec)) {
        if (entry.path().extension() == ".screen")
            sources.push_back(entry.path());
    }
    // A folder that cannot be opened gives an empty loop and sets ec, so the test after the loop
    // catches it.
    if (ec) {
        std::fprintf(stderr, "make_screens: cannot list %s\n", sourceFolder.string().c_str());
        return 1;
    }
    // A name given that no source makes is named before anything is written.
    for (const std::string& name : only)
        if (std::none_of(sources.begin(), sources.end(), [&](const fs::path& p) { return p.stem().string() == name; })) {
            std::fprintf(stderr, "make_screens: \"%s\" names no screen source (%s.screen) in %s\n", name.c_str(),
                         name.c_str(), sourceFolder.string().c_str());
            return 2;
        }
    wireSubsystems();
    // A directory is listed in no fixed order; sorting makes the order of messages and writes the
    // same everywhere.
    std::sort(sources.begin(), sources.end());
    // The writer gets names relative to the game folder, so this decides where the files go, while
    // the sources are opened by their own paths under data.
    plat::setGameFolder(out);
    plat::makeFolder("HAPSQV");
    int written = 0, failures = 0;
    for (const fs::path& source : sources) {
        const std::string name = source.stem().string();
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end())
            continue;
        SourceFile file(source.string(), "HAPSQV/source/" + source.filename().string());
        std::vector<SourceError> errors;
        // A source with mistakes is counted and passed over; the others are still written, and the
        // exit status becomes 1 at the end.
        if (!file.read(errors)) {
            for (const SourceError& e : errors)
                std::fprintf(stderr, "%s: %s\n", e.where.c_str(), e.what.c_str());
            ++failures;
            continue;
        }
        // Plain pointers for the writer; file keeps the ownership and lives until the end of this
        // round.
        std::vector<CHap*> panels;
        for (const auto& p : file.panels())
            panels.push_back(p.get());
        // The single form is used only for one panel that bears the source's own name. Several
        // panels, or one with another name, go through the form that is given the file name and
        // the list separately.
        const HRESULT result = panels.size() == 1 && name == panels[0]->name()
                                   ? saveScreenDefinition(panels[0], name.c_str(), "HAPSQV\\")
                                   : saveScreenDefinitions(panels.data(), panels.size(), name.c_str(), "HAPSQV\\");
        if (failed(result)) {
            std::fprintf(stderr, "make_screens: HAPSQV\\%s.HAPX was not written\n", name.c_str());
            ++failures;
            continue;
        }
        ++written;
    }
    std::printf("make_screens: %d screen file%s written to %s\n", written, written == 1 ? "" : "s", out.c_str());
    return failures == 0 ? 0 : 1;
}
