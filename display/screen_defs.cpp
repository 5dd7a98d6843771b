// Screen and widget records of the screen files: the reader makes panels and widgets and links
// them, leaving out what breaks the screen rules; the rules themselves and the whole-folder check.
#include "display/screen_defs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "core/app_window.h"
#include "core/log.h"
#include "core/schema.h"
#include "display/fonts.h"
#include "display/panel.h"
#include "display/styles.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "platform/files.h"
#include "world/dataload.h"
#include "world/settings.h"

namespace {
// Declared ahead of its definition because releaseScreenDefs needs it.
std::vector<std::unique_ptr<CHap>>& leftOutPanels();
} // namespace

// The panel joins the registry before its record has been checked; resolveScreenLinks takes it out
// again when the record breaks a rule that counts.
ScreenDef* createScreenDef()
{
    auto* panel = new CHap;
    registerPanel(panel);
    return panel;
}

const char* screenReferenceName(TextHandle reference)
{
    return recordText(reference);
}

size_t screenDefCount()
{
    size_t n = 0;
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        ++n;
    return n;
}

// Index 0 is the newest panel, so a registration shifts the indexes of the others. An index past
// the end gives null.
ScreenDef* screenDefAt(size_t i)
{
    CHap* p = firstPanel();
    while (p != nullptr && i-- > 0)
        p = p->nextPanel;
    return p;
}

size_t widgetDefCount() { return readWidgetCount(); }
WidgetDef* widgetDefAt(size_t i) { return readWidgetAt(i); }
void releaseScreenDefs()
{
    releasePanels();
    // Left-out panels are no longer in the registry, where releasePanels would look for them, so
    // they are freed here.
    leftOutPanels().clear();
}

void translateWidgetTexts(WidgetDef& widget)
{
    // With this bit the three tips are names of screens, as widgetScreenReferences reads them, and
    // a translated name would no longer be found. The widget's other texts are then left alone
    // too.
    if (widget.obFlags & 0x80000000u)
        return;
    translateText(widget.toolTip, 0);
    translateText(widget.toolTipSel, 0);
    translateText(widget.toolTipGrid, 0);
    if (widget.type != 3)
        return;
    // A negative capacity counts as 0, so that the cast does not turn it into a huge limit.
    const uint32_t limit = widget.u.text.teLen > 0 ? uint32_t(widget.u.text.teLen) : 0;
    // The order matters: the length that comes back replaces teLen and is then the limit for the
    // second text.
    widget.u.text.teLen = int32_t(translateText(widget.u.text.teText, limit));
    translateText(widget.u.text.teTextSel, uint32_t(widget.u.text.teLen));
}

// ---- rules ----

namespace {

// Owns the panels refused by the checks until releaseScreenDefs. They are kept rather than deleted
// on the spot, and nothing finds them by name.
std::vector<std::unique_ptr<CHap>>& leftOutPanels()
{
    static std::vector<std::unique_ptr<CHap>> panels;
    return panels;
}

// Empty unless setScreenProblemSink has filled it; report then writes to the log instead.
ScreenProblemSink& problemSink()
{
    static ScreenProblemSink sink;
    return sink;
}

void report(const std::string& panel, const std::string& text)
{
    if (problemSink())
        problemSink()(panel, text);
    else
        writeLogOrTell(gAppWindow, "Screens: %s: %s\n", panel.c_str(), text.c_str());
}

// A missing text and an empty one both come back as "", so the callers need no null test.
std::string textOf(TextHandle h)
{
    const char* t = recordText(h);
    return t != nullptr ? t : "";
}

// Falls back on the record's number: an unnamed widget with obSysuse 12 is "widget #12".
std::string widgetLabel(const WidgetDef& w)
{
    const std::string name = textOf(w.obName);
    return name.empty() ? "widget #" + std::to_string(w.obSysuse) : "widget " + name;
}

// Compares the whole record byte for byte with a default one. The row must lie inside the table;
// styleProblems tests that first.
bool emptyStyleRow(int32_t row)
{
    static const StyleRecord kEmpty{};
    return std::memcmp(&gStyles[row], &kEmpty, sizeof kEmpty) == 0;
}

// Only offRect decides, whatever else the row holds. As with the style rows, the caller tests the
// range first.
bool emptyBitmapRow(int32_t row)
{
    const BitmapRecord& b = gBitmaps[row];
    return b.offRect[0] == 0 && b.offRect[1] == 0 && b.offRect[2] == 0 && b.offRect[3] == 0;
}

// Adds one entry at most. A bad style number is only reported and does not leave the widget out.
void styleProblems(const char* what, int32_t style, std::vector<ScreenProblem>& out)
{
    if (style < 0 || style >= kStyleCount)
        out.push_back(
            {false, std::string(what) + " " + std::to_string(style) + " is outside the style table (0..255)"});
    else if (emptyStyleRow(style))
        out.push_back({false, std::string(what) + " " + std::to_string(style) + " is an empty row of the style table"});
}

void bitmapProblems(int layer, int32_t bitmap, std::vector<ScreenProblem>& out)
{
    const std::string what = "bitmap " + std::to_string(bitmap) + " (layer " + std::to_string(layer) + ")";
    // A number outside the table leaves the widget out, while an empty row is only reported.
    // Bitmap 0 passes unchecked on layer 1 but not on layer 0, where an empty row 0 is reported.
    if (bitmap < 0 || bitmap >= kBitmapCount)
        out.push_back({true, what + " is outside the bitmap table (0..1023)"});
    else if ((layer == 0 || bitmap != 0) && emptyBitmapRow(bitmap))
        out.push_back({false, what + " is an empty row of the bitmap table"});
}

} // namespace

std::string styleNumberProblem(int32_t style)
{
    std::vector<ScreenProblem> problems;
    styleProblems("style", style, problems);
    // styleProblems adds at most one entry, so the first is the whole answer.
    return problems.empty() ? std::string() : problems.front().text;
}

// Collects what is wrong with one widget record without changing it. Entries marked true make
// resolveWidgetLinks leave the widget out; the others are only reported.
std::vector<ScreenProblem> widgetRecordProblems(const WidgetDef& w)
{
    std::vector<ScreenProblem> out;
    const std::string name = textOf(w.obName);
    if (name.size() > size_t(kScreenNameLength))
        out.push_back({false, "name \"" + name + "\" is longer than 12 characters"});
    const int32_t* r = w.obRect;
    // The range is tested before the order, and a rectangle gets one complaint at most. An empty
    // one is allowed: 10,10,10,50 passes, while 10,10,9,50 is inverted and leaves the widget out.
    if (std::any_of(r, r + 4, [](int32_t v) { return v < -kMaxScreenCoordinate || v > kMaxScreenCoordinate; }))
        out.push_back({true, "rectangle lies outside -16384..16384"});
    else if (r[2] < r[0] || r[3] < r[1])
        out.push_back({true, "rectangle is inverted (right before left or bottom above top)"});
    styleProblems("style", w.obStyle, out);
    switch (w.type) {
    case 3:
    case 17:
        if (w.u.text.teLen < 0 || w.u.text.teLen > kMaxTextCapacity)
            out.push_back({true, "text capacity " + std::to_string(w.u.text.teLen) + " is outside 0..4096"});
        break;
    case 6:
        bitmapProblems(0, w.u.picture.bitmapstyles[0], out);
        bitmapProblems(1, w.u.picture.bitmapstyles[1], out);
        break;
    case 19:
        // Zero or a negative number is taken as no row style of its own and is not looked up.
        if (w.u.list.defaultstyle > 0)
            styleProblems("row style", w.u.list.defaultstyle, out);
        break;
    case 21: {
        const float values[] = {w.u.slider.botredrange, w.u.slider.topredrange, w.u.slider.numstops,
                                w.u.slider.tabsize, w.u.slider.expnum};
        // Catches infinities as well as NaN, either of which would spread through arithmetic done
        // with the slider's values.
        if (std::any_of(std::begin(values), std::end(values), [](float v) { return !std::isfinite(v); }))
            out.push_back({true, "a slider value is not a finite number"});
        break;
    }
    default:
        break;
    }
    return out;
}

std::vector<ScreenProblem> panelRecordProblems(const ScreenDef& p)
{
    std::vector<ScreenProblem> out;
    const std::string name = textOf(p.hapname);
    if (name.empty())
        out.push_back({true, "a panel record without a name"});
    else if (name.size() > size_t(kPanelNameLength))
        out.push_back({false, "panel name \"" + name + "\" is longer than 15 characters"});
    // True when exactly one of the two is given; both or neither is fine. The panel is kept either
    // way.
    if (textOf(p.defaultparhap).empty() != textOf(p.defaultparob).empty())
        out.push_back({false, "the host needs both a screen (defaultparhap) and a widget (defaultparob)"});
    return out;
}

// Passing an empty sink sends the problems back to the log.
void setScreenProblemSink(ScreenProblemSink sink) { problemSink() = std::move(sink); }

// Splits at commas and semicolons outside quotes, trims blanks and drops empty pieces; the quotes
// themselves are not kept. For example A; "B,C" ,,D gives the three names A, then B,C and then D.
// After an unclosed quote the rest of the list is one piece.
std::vector<std::string> splitScreenList(const std::string& list)
{
    std::vector<std::string> names;
    std::string current;
    bool quoted = false;
    auto flush = [&] {
        const size_t a = current.find_first_not_of(" \t"), b = current.find_last_not_of(" \t");
        if (a != std::string::npos)
            names.push_back(current.substr(a, b - a + 1));
        current.clear();
    };
    for (char c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';'))
            flush();
        else
            current += c;
    }
    // The last name has no separator after it.
    flush();
    return names;
}

// Gathers the names of the screens a widget refers to, for the check that each can be found. A
// name given twice is listed twice.
std::vector<std::string> widgetScreenReferences(const WidgetDef& w)
{
    std::vector<std::string> names = splitScreenList(textOf(w.obUdefxp));
    if (w.type == 19) {
        const std::string header = textOf(w.u.list.headerhap);
        if (!header.empty())
            names.push_back(header);
    }
    // The same bit that keeps translateWidgetTexts away from the tips.
    if (w.obFlags & 0x80000000u) {
        for (TextHandle h : {w.toolTip, w.toolTipSel, w.toolTipGrid}) {
            const std::string tip = textOf(h);
            if (!tip.empty())
                names.push_back(tip);
        }
    }
    return names;
}

// ---- the loader's enforcement ----

void resolveScreenLinks(ScreenDef& screen)
{
    // The cast relies on the record coming from createScreenDef, which makes a CHap.
    auto& panel = static_cast<CHap&>(screen);
    const std::string name = textOf(screen.hapname);
    bool leaveOut = false;
    // The loop goes on after a problem that leaves the panel out, so the report names them all.
    for (const ScreenProblem& p : panelRecordProblems(screen)) {
        report(name, p.text);
        leaveOut = leaveOut || p.leaveOut;
    }
    if (leaveOut) {
        // Out of the registry, so that nothing finds it; freed with the screens.
        unregisterPanel(&panel);
        // Ownership passes to this list. The panel must be out of the registry by now, or
        // releasePanels could delete it a second time.
        leftOutPanels().emplace_back(&panel);
        report(name, "panel left out");
        return;
    }
    panel.resolveDefaultParent();
    const std::string host = textOf(screen.defaultparhap), hostWidget = textOf(screen.defaultparob);
    // A host that was asked for and not found is reported, but the panel stays. One that names
    // itself as host is not reported.
    if (!host.empty() && !hostWidget.empty() && host != name && panel.defaultParent == nullptr)
        report(name, "host " + host + "/" + hostWidget + " not found");
}

void resolveWidgetLinks(WidgetDef& widget)
{
    Cobjects* w = widgetOf(&widget);
    const std::string panel = textOf(widget.hapname);
    bool leaveOut = false;
    for (const ScreenProblem& p : widgetRecordProblems(widget)) {
        report(panel, widgetLabel(widget) + ": " + p.text);
        leaveOut = leaveOut || p.leaveOut;
    }
    if (leaveOut) {
        // Never linked: no owner, no parent; its children find no parent either. A root left
        // out takes its panel with it.
        report(panel, widgetLabel(widget) + " left out");
        // A parent number of 0 marks the root of a tree.
        if (widget.obSyspar == 0) {
            for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel) {
                // The registry runs newest first, so this meets the latest panel of that name
                // still waiting for its root; an older panel of the same name that already has its
                // tree is passed over.
                if (p->root == nullptr && p->name() != nullptr && panel == p->name()) {
                    unregisterPanel(p);
                    leftOutPanels().emplace_back(p);
                    report(panel, "panel left out with its root");
                    break;
                }
            }
        }
        return;
    }
    w->resolve();
    // After resolve a widget is in place when its owner has it as root or when it has a parent.
    // Having neither, or no owner at all, means that it hangs in no tree.
    if (w->owner == nullptr)
        report(panel, widgetLabel(widget) + ": its panel is missing; left out");
    else if (w->owner->root != w && w->parent == nullptr)
        report(panel, widgetLabel(widget) + ": parent #" + std::to_string(widget.obSyspar) + " is missing; left out");
}

// ---- the whole-file checks ----

namespace {

// The widget types that screenFileSyntaxProblems accepts in a HAPOB header.
constexpr int kTypesWithClass[] = {0, 1, 3, 6, 17, 19, 20, 21, 23};

// The whole text must be the number. Base 16 needs both hex and a 0x prefix: with hex set, 0x1F
// gives 31 and 31 gives 31, but 1F fails at the F, and a bare 0x fails too.
bool isInteger(const std::string& v, bool hex, int64_t& out)
{
    if (v.empty())
        return false;
    // The conversions set errno on overflow but do not clear it on success, so an old error would
    // otherwise count against this value.
    errno = 0;
    char* end = nullptr;
    const bool prefixed = hex && v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    out = prefixed ? int64_t(std::strtoull(v.c_str(), &end, 16)) : std::strtoll(v.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// The values of a line after its key: each ends with "," (a text may be quoted).
bool splitValues(const std::string& rest, std::vector<std::string>& values)
{
    std::string current;
    bool quoted = false, any = false;
    for (char c : rest) {
        // The quotes stay in the value, unlike in splitScreenList, because valueProblem looks for
        // them.
        if (c == '"') {
            quoted = !quoted;
            current += c;
        } else if (c == ',' && !quoted) {
            // An empty place still counts as a value, which keeps the number of values right:
            // 1,,3, gives "1", "" and "3".
            const size_t a = current.find_first_not_of(" \t"), b = current.find_last_not_of(" \t");
            values.push_back(a == std::string::npos ? "" : current.substr(a, b - a + 1));
            current.clear();
            any = true;
        } else {
            current += c;
        }
    }
    if (quoted)
        return false;
    // A last value without its comma is accepted.
    if (current.find_first_not_of(" \t") != std::string::npos)
        values.push_back(current.substr(current.find_first_not_of(" \t")));
    return any || !values.empty();
}

// Returns what the field wanted, to fit after "wants" in the caller's message, or an empty text
// when the value is good.
std::string valueProblem(const FieldDescriptor& f, const std::string& v)
{
    int64_t n = 0;
    switch (f.type) {
    case kFieldText:
        // No value at all passes as an empty text. The length test refuses a lone quote, which
        // would otherwise count as both the opening and the closing one.
        if (!v.empty() && (v.size() < 2 || v.front() != '"' || v.back() != '"'))
            return "a text in double quotes";
        return {};
    case kFieldFloat: {
        char* end = nullptr;
        const float x = std::strtof(v.c_str(), &end);
        // The finite test also refuses a number too large for a float, which strtof turns into
        // infinity.
        return v.empty() || *end != '\0' || !std::isfinite(x) ? "a number" : "";
    }
    case kFieldHex:
        // Takes decimal as well as 0x numbers, up to 4294967295; the 64-bit result lets 4294967296
        // be seen as too large instead of wrapping to 0.
        return isInteger(v, true, n) && n >= 0 && n <= 0xFFFFFFFFll ? "" : "a 32-bit word";
    case kFieldInt:
        return isInteger(v, false, n) && n >= INT32_MIN && n <= INT32_MAX ? "" : "a whole number";
    case kFieldByte:
        return isInteger(v, false, n) && n >= 0 && n <= 255 ? "" : "a number from 0 to 255";
    case kFieldShort:
        return isInteger(v, false, n) && n >= INT16_MIN && n <= INT16_MAX ? "" : "a 16-bit number";
    case kFieldUShort:
        return isInteger(v, false, n) && n >= 0 && n <= 65535 ? "" : "a number from 0 to 65535";
    case kFieldBit:
        return v == "0" || v == "1" ? "" : "0 or 1";
    default:
        return "a value of a known kind";
    }
}

std::vector<std::string> fileLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes the end of the text, so a text ending in a line feed yields one more empty
    // line: "a\r\nb\n" gives "a", "b" and "". Empty lines are kept because the callers count
    // lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// A section header line "&&KEYWORD<tab>N,": the section and its header value.
bool headerLine(const std::string& line, int& section, int64_t& value)
{
    // The line must start with "&&", which the callers test first; the search begins behind it.
    const size_t tab = line.find_first_of(" \t", 2);
    const std::string keyword = line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2);
    // Set even when the function then returns false; an unknown keyword gives 0.
    section = keyword == "HAPS" ? kSecHaps : keyword == "HAPOB" ? kSecHapob : 0;
    std::vector<std::string> values;
    value = 0;
    if (tab == std::string::npos || !splitValues(line.substr(tab + 1), values) || values.empty())
        return false;
    // Only the first value counts, and it must be a decimal number.
    return isInteger(values[0], false, value);
}

} // namespace

std::vector<std::string> screenFileSyntaxProblems(const std::string& text)
{
    std::vector<std::string> out;
    // Zero means that no header has come yet, -1 that the last header was bad, and a positive
    // value is the section's index in DataSchema. Lines before the first header are complained
    // about, while those under a bad header are skipped, so that one bad header makes one message.
    int section = 0;
    int64_t type = 0;
    int number = 0;
    for (const std::string& line : fileLines(text)) {
        ++number;
        const std::string at = "line " + std::to_string(number) + ": ";
        // Blank and comment lines are skipped only after they have been counted, so the numbers
        // match the file.
        if (line.find_first_not_of(" \t") == std::string::npos || line.rfind("//", 0) == 0)
            continue;
        if (line.rfind("&&", 0) == 0) {
            if (!headerLine(line, section, type)) {
                out.push_back(at + "a section header is &&HAPS or &&HAPOB with a number");
                section = -1;
            } else if (section == 0) {
                out.push_back(at + "unknown section");
                section = -1;
            } else if (section == kSecHapob && std::find(std::begin(kTypesWithClass), std::end(kTypesWithClass),
                                                         type) == std::end(kTypesWithClass)) {
                out.push_back(at + "widget type " + std::to_string(type) + " has no class");
                section = -1;
            }
            continue;
        }
        if (section <= 0) {
            if (section == 0)
                out.push_back(at + "a line outside any record");
            continue;
        }
        const size_t tab = line.find_first_of(" \t");
        const std::string key = line.substr(0, tab);
        const FieldDescriptor* field = nullptr;
        // The field table has no length: an entry of type kFieldEnd closes it.
        for (const FieldDescriptor* f = DataSchema[section].fields; f != nullptr && f->type != kFieldEnd; ++f) {
            if (f->name != nullptr && key == f->name) {
                field = f;
                break;
            }
        }
        if (field == nullptr) {
            out.push_back(at + "unknown key " + key);
            continue;
        }
        // A mask above 1000 ties the key to one widget type, namely the mask less 1000. A key with
        // mask 1003 fits type 3, and also type 17, which shares the text fields; a key with mask
        // 1006 fits type 6 alone.
        if (section == kSecHapob && field->mask > 1000) {
            const int64_t only = field->mask - 1000;
            if (type != only && !(type == 17 && only == 3)) {
                out.push_back(at + key + " belongs to widget type " + std::to_string(only) + ", not " +
                              std::to_string(type));
                continue;
            }
        }
        std::vector<std::string> values;
        if (tab == std::string::npos || !splitValues(line.substr(tab + 1), values)) {
            out.push_back(at + key + ": the values do not parse");
            continue;
        }
        // A bit field takes one value whatever its count says, and a count of 0 also means one.
        const size_t want = field->count > 0 && field->type != kFieldBit ? size_t(field->count) : 1;
        if (values.size() != want) {
            out.push_back(at + key + " takes " + std::to_string(want) + " value" + (want == 1 ? "" : "s") +
                          ", found " + std::to_string(values.size()));
            continue;
        }
        // Stops at the first bad value, so a line gives one such message at most.
        for (const std::string& v : values) {
            const std::string problem = valueProblem(*field, v);
            if (!problem.empty()) {
                out.push_back(at + key + " wants " + problem + ", found " + v);
                break;
            }
        }
    }
    return out;
}

// Reads the names straight from the text, without building panels, so it also works for a file
// that would not load whole.
std::vector<std::string> screenFilePanelNames(const std::string& text)
{
    std::vector<std::string> names;
    bool inPanel = false;
    for (const std::string& line : fileLines(text)) {
        if (line.rfind("&&", 0) == 0) {
            int section = 0;
            int64_t value = 0;
            // Each header ends the record before it; only a well-formed HAPS header opens a panel.
            inPanel = headerLine(line, section, value) && section == kSecHaps;
            continue;
        }
        if (inPanel && line.rfind("hapname", 0) == 0) {
            std::vector<std::string> values;
            const size_t tab = line.find_first_of(" \t");
            // The length test makes sure there are two characters to cut off, the quotes around
            // the name.
            if (tab != std::string::npos && splitValues(line.substr(tab + 1), values) && !values.empty() &&
                values[0].size() >= 2)
                names.push_back(values[0].substr(1, values[0].size() - 2));
            // Only the first such line of a record gives a name.
            inPanel = false;
        }
    }
    return names;
}

namespace {

// What a player sees of a widget as its definition stands: not hidden, with an area, and not
// a null widget that holds nothing.
bool visibleWidget(const Cobjects& w)
{
    if (w.hidden() || w.obRect[2] <= w.obRect[0] || w.obRect[3] <= w.obRect[1])
        return false;
    return w.type != 0 || w.firstChild != nullptr;
}

// Intersects the two rectangles. For 0,0,100,20 and 90,10,150,40 it tells an overlap at 90,10 of
// 10x10. Rectangles that merely touch give an empty text.
std::string overlapText(const Cobjects& a, const Cobjects& b)
{
    const int32_t left = std::max(a.obRect[0], b.obRect[0]), top = std::max(a.obRect[1], b.obRect[1]);
    const int32_t right = std::min(a.obRect[2], b.obRect[2]), bottom = std::min(a.obRect[3], b.obRect[3]);
    if (right <= left || bottom <= top)
        return "";
    return widgetLabel(a) + " and " + widgetLabel(b) + " overlap at " + std::to_string(left) + "," +
           std::to_string(top) + " " + std::to_string(right - left) + "x" + std::to_string(bottom - top);
}

// The flags as the file holds them (a list box keeps fewer of its own once built).
bool intendedOverlay(const Cobjects& w) { return (w.persistedFlags() & kIntendedOverlay) != 0; }

} // namespace

// Compares the visible children of each widget with one another, each pair once. Widgets with
// different parents are not compared.
std::vector<std::string> panelOverlaps(const CHap& panel)
{
    std::vector<std::string> out;
    if (panel.root == nullptr)
        return out;
    // Children with another owner belong to a panel shown inside this one and are left out.
    auto children = [](const Cobjects& parent, const CHap* owner) {
        std::vector<const Cobjects*> list;
        for (const Cobjects* c = parent.firstChild; c != nullptr; c = c->next)
            if (c->owner == owner && visibleWidget(*c))
                list.push_back(c);
        return list;
    };
    walkTree(panel.root, -1, [&](Cobjects* w) {
        if (w->owner != &panel)
            return;
        const std::vector<const Cobjects*> list = children(*w, &panel);
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                // The flag on either widget excuses the pair.
                if (intendedOverlay(*list[i]) || intendedOverlay(*list[j]))
                    continue;
                if (std::string t = overlapText(*list[i], *list[j]); !t.empty())
                    out.push_back(t);
            }
    });
    return out;
}

// Returns 0 for no text and -1 when the text cannot be measured, so callers must tell the two
// apart if it matters to them.
int32_t textWidthInStyle(uint32_t style, const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    // The mask keeps the index within the 256 rows of the table.
    const StyleRecord& record = gStyles[style & 0xFF];
    // The record counts fonts from 1, with 0 for none: font 3 is slot 2.
    const FontRecord* font = record.font != 0 ? fontInSlot(int(record.font) - 1) : nullptr;
    if (font == nullptr || font->fonttexwidth == 0)
        return -1;
    int32_t width = 0, height = 0;
    if (failed(measureText(text, font, width, height)))
        return -1;
    return width;
}

int32_t textOverrun(const Cobjects& w, const char* text)
{
    const int32_t width = textWidthInStyle(w.obStyle, text);
    // A text 95 wide in a widget 80 wide overruns by 15. An unmeasurable text comes in as -1,
    // which gives -81 here and so counts as no overrun.
    return std::max(0, width - (w.obRect[2] - w.obRect[0]));
}

void forEachScreenFileWidget(const std::string& folder,
                             const std::function<void(const std::string& file, CHap& panel, Cobjects& widget)>& visit)
{
    // The files are listed from this folder, but loadScreenDefinition gets a bare name, so the
    // settings must already name the same folder, as checkScreenFolder arranges through
    // hapsDirectory.
    for (const std::string& file : plat::listFolder(folder, "*.HAPX")) {
        // The panels of one file are released before the next is read, so a visitor must not keep
        // the references it was given.
        releaseScreenDefs();
        // What is registered now does not come from this file and is not visited.
        std::set<CHap*> before;
        for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
            before.insert(p);
        // Five characters are the ".HAPX" ending.
        loadScreenDefinition(file.substr(0, file.size() - 5).c_str());
        for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel) {
            if (before.count(p) != 0 || p->root == nullptr)
                continue;
            walkTree(p->root, -1, [&](Cobjects* w) {
                if (w->owner == p)
                    visit(file, *p, *w);
            });
        }
    }
    releaseScreenDefs();
}

std::vector<std::string> panelTextOverruns(const CHap& panel)
{
    std::vector<std::string> out;
    if (panel.root == nullptr)
        return out;
    walkTree(panel.root, -1, [&](Cobjects* w) {
        const auto* text = dynamic_cast<const Cobstring*>(w);
        if (w->owner != &panel || text == nullptr || !visibleWidget(*w) || intendedOverlay(*w))
            return;
        // The text it shows, and the one it shows while on (when that is another).
        const char* own = text->text();
        const char* on = recordText(text->u.text.teTextSel);
        // The second text is skipped when it equals the first, so an overrun is not told twice. A
        // null text measures 0 and so never reaches the message.
        for (const char* shown : {own, on != nullptr && own != nullptr && std::strcmp(on, own) == 0 ? nullptr : on})
            if (const int32_t past = textOverrun(*w, shown); past > 0)
                out.push_back(widgetLabel(*w) + ": its text \"" + shown + "\" runs " + std::to_string(past) +
                              " pixels past its right edge");
    });
    return out;
}

// Works in three stages: it reads the files as text and notes the panels each defines, then loads
// them one by one and checks the built trees, and last compares the lists of the code with what
// was found. The first stage must cover the whole folder before the second begins, because a
// screen may refer to one in a later file. Screens loaded before the call are released.
std::vector<std::string> checkScreenFolder(const std::string& folder, const ScreenCheckContext& context)
{
    std::vector<std::string> out;
    const std::vector<std::string> files = plat::listFolder(folder, "*.HAPX");
    auto stem = [](const std::string& file) { return file.substr(0, file.size() - 5); };
    // Only file names are compared this way; panel names must match in case. The unsigned char
    // keeps letters above 127 from reaching toupper as negative numbers.
    auto upper = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        return s;
    };
    // The panels of each file, and those the code made (in the registry before any file).
    std::map<std::string, std::vector<std::string>> panelsOf;   // by upper-case file stem
    std::set<std::string> codePanels;
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        if (p->name() != nullptr)
            codePanels.insert(p->name());
    std::map<std::string, std::string> texts;
    for (const std::string& file : files) {
        // The limit is 16 MiB.
        const auto bytes = plat::readFile(folder + file, 16u << 20);
        if (!bytes) {
            out.push_back(file + ": cannot be read");
            continue;
        }
        const std::string text(bytes->begin(), bytes->end());
        // A file that could not be read has no entry here, and the loading stage skips it.
        texts[file] = text;
        panelsOf[upper(stem(file))] = screenFilePanelNames(text);
        for (const std::string& problem : screenFileSyntaxProblems(text))
            out.push_back(file + ": " + problem);
        if (panelsOf[upper(stem(file))].empty())
            out.push_back(file + ": defines no panel");
    }
    auto defines = [&](const std::string& file, const std::string& name) {
        const auto it = panelsOf.find(upper(file));
        return it != panelsOf.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end();
    };
    // A name is found when the code made the panel, when the file of that name defines it, or when
    // the screen cache does. A panel that only some other file defines does not count.
    auto resolves = [&](const std::string& name) {
        return codePanels.count(name) != 0 || defines(name, name) || defines("HAPCACHE", name);
    };

    auto waits = [&](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // Each line goes on the waiting list once, however many widgets lead to it.
    auto note = [&](const std::string& line) {
        if (context.waiting != nullptr && std::find(context.waiting->begin(), context.waiting->end(), line) ==
                                              context.waiting->end())
            context.waiting->push_back(line);
    };
    // Gathers the waiting codes that widgets really carry without a handler; the last loop tells
    // those that are missing here.
    std::set<int> waitedCodes;
    auto unhandled = [&](const std::string& what, int code) {
        if (waits(context.waitingCodes, code)) {
            waitedCodes.insert(code);   // met without a handler: still waiting
            note(what + std::to_string(code) + " waits for its handler");
        } else {
            out.push_back(what + std::to_string(code) + " has no handler");
        }
    };

    // The loader takes its folder from the settings, so the setting is changed for the loading
    // stage and put back after it.
    const std::string savedFolder = gRegistrySettings.hapsDirectory;
    gRegistrySettings.hapsDirectory = folder;
    for (const std::string& file : files) {
        if (texts.count(file) == 0)
            continue;
        const std::vector<std::string>& mine = panelsOf[upper(stem(file))];
        std::vector<std::string> found;
        // Loading one file can bring in the cache and host screens. Their problems are dropped
        // here, since they are told when their own file has its turn; a problem without a panel
        // name is kept.
        setScreenProblemSink([&](const std::string& panel, const std::string& text) {
            if (std::find(mine.begin(), mine.end(), panel) != mine.end() || panel.empty())
                found.push_back(file + ": " + (panel.empty() ? "" : panel + ": ") + text);
        });
        // The menus read the screen cache first; every other screen is read after it.
        releaseScreenDefs();
        // The cache is not read ahead of itself.
        if (upper(stem(file)) != "HAPCACHE" && panelsOf.count("HAPCACHE") != 0)
            readScreenFile("HAPCACHE");
        // Taken after the cache was read, so its panels are not mistaken for those of this file.
        std::set<CHap*> before;
        for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
            before.insert(p);
        loadScreenDefinition(stem(file).c_str());
        for (const std::string& f : found)
            if (std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(f);
        // The sink refers to this round's found and mine, so it must go before they do.
        setScreenProblemSink(nullptr);
        // One listed panel is enough to exempt the whole file from the code checks.
        const bool ownCodes = std::any_of(mine.begin(), mine.end(), [&](const std::string& n) {
            return std::find(context.ownCodeScreens.begin(), context.ownCodeScreens.end(), n) !=
                   context.ownCodeScreens.end();
        });
        for (const std::string& name : mine) {
            CHap* panel = nullptr;
            // Of the panels this load made, the oldest of that name: the file's own (screens
            // it made the reader load for their hosts come later).
            for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
                if (before.count(p) == 0 && p->name() != nullptr && name == p->name())
                    panel = p;
            if (panel == nullptr)
                continue;
            const std::string where = file + ": " + name + ": ";
            const std::string host = textOf(panel->defaultparhap);
            // A panel that names itself as host is not looked up.
            if (!host.empty() && host != name && !resolves(host))
                out.push_back(where + "host screen " + host + " is not found by name");
            if (context.reportOverlaps) {
                for (const std::string& overlap : panelOverlaps(*panel))
                    out.push_back(where + overlap);
                for (const std::string& overrun : panelTextOverruns(*panel))
                    out.push_back(where + overrun);
            }
            walkTree(panel->root, -1, [&](Cobjects* w) {
                if (w->owner != panel)
                    return;   // another panel's tree shown inside this one
                const std::string label = where + widgetLabel(*w) + ": ";
                for (const std::string& ref : widgetScreenReferences(*w))
                    if (!resolves(ref))
                        out.push_back(label + "screen " + ref + " is not found by name");
                if (const auto* list = dynamic_cast<const Coblistbox*>(w); list != nullptr) {
                    const int32_t height = w->obRect[3] - w->obRect[1], least = list->shortestScrollingHeight();
                    if (height < least)
                        out.push_back(label + "a list " + std::to_string(height) +
                                      " pixels high has no room for its scroll bar (" + std::to_string(least) +
                                      " pixels at least)");
                    // Without this flag the list counts as naming no row panel.
                    const char* rowPanel = (w->sysFlags & kSysOwnsExtraText) ? recordText(w->obUdefxp) : nullptr;
                    if (!ownCodes && context.listDrawnWithRowPanel && w->obData != 0 &&
                        context.listDrawnWithRowPanel(w->obData) && (rowPanel == nullptr || *rowPanel == '\0'))
                        out.push_back(label + "its code " + std::to_string(w->obData) +
                                      " draws the list's rows with its row panel, and it names none");
                }
                // Screens with codes of their own have had the checks above, but their codes are
                // neither gathered nor looked up.
                if (ownCodes)
                    return;
                if (context.dataCodesPlaced != nullptr && w->obData != 0)
                    context.dataCodesPlaced->insert(w->obData);
                if (context.actionCodesPlaced != nullptr && w->obAction != 0)
                    context.actionCodesPlaced->insert(w->obAction);
                // On a widget with the drop-down action, obData is gathered as an action code as
                // well as a data code.
                if (context.actionCodesPlaced != nullptr && context.dropDownAction != 0 &&
                    w->obAction == context.dropDownAction && w->obData != 0)
                    context.actionCodesPlaced->insert(w->obData);
                // Code 0 means that there is none, and without a handler test in the context the
                // codes go unchecked.
                if (w->obData != 0 && context.dataCodeHandled && !context.dataCodeHandled(w->obData))
                    unhandled(label + "data code ", w->obData);
                if (w->obAction != 0 && context.actionCodeHandled && !context.actionCodeHandled(w->obAction))
                    unhandled(label + "action code ", w->obAction);
            });
        }
    }
    releaseScreenDefs();
    gRegistrySettings.hapsDirectory = savedFolder;
    // A name the code reads as a file (the screen cache) counts as found.
    for (const std::string& name : context.codeScreens) {
        if (resolves(name) || panelsOf.count(upper(name)) != 0)
            continue;
        if (waits(context.waitingScreens, name))
            note("code: screen " + name + " that the code opens waits to be made");
        else
            out.push_back("code: screen " + name + " that the code opens is not found by name");
    }
    // Keeps the waiting list honest: a screen that can now be found is itself a problem until it
    // is taken off.
    for (const std::string& name : context.waitingScreens)
        if (resolves(name))
            out.push_back("code: screen " + name + " is found now: take it off the waiting list");
    // A waiting code that no widget met without a handler has one now, or is carried by none.
    for (int code : context.waitingCodes)
        if (waitedCodes.count(code) == 0)
            out.push_back("code " + std::to_string(code) +
                          " waits for nothing (it has a handler, or no screen carries it): "
                          "take it off the waiting list");
    return out;
}
