// List widgets, scroll bars and sliders: Coblistbox, Cobwordlist, Cobscrollbar, Cobslidebar,
// and the part panels that own their inner parts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/panel.h"
#include "display/widget.h"

class Cobslidebar : public Cobjects {
public:
    Cobslidebar() : Cobjects(21, 0) {}
    void draw(const plat::Rect* clip) override;
    int onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    void toggle() override;
    float getFloat() const override { return value; }
    void setFloat(float v, bool notify) override;
    Cobjects* clone() const override;

    // Clamps to 0..1 and stores without notifying.
    void setValue(float v);
    // The value snapped to the nearest stop (none without stops).
    float snapped(float v) const;
    // Moves the value to the pointer (absolute x, y) while held.
    void dragTo(int32_t x, int32_t y);
    // Where the thumb lies along the slider's axis, in window pixels: the track (the slider
    // less a third of its cross size at each end) and the thumb on it at the shown value.
    struct ThumbSpan {
        int32_t trackStart = 0, trackLength = 0;
        int32_t at = 0, length = 0;
    };
    ThumbSpan thumbSpan() const;
    // A scroll bar's slider: drawn as a track with a thumb as long as the bar's share of the
    // view, never shorter than a pointer can take (kMinThumb), and dragged by the thumb.
    bool scrollThumb() const;
    // With a curve exponent e, the integer maximum becomes maximum ^ (1 / e), truncated.
    void applyCurve();

    float value = 0.0f;
    float defaultValue = 0.0f;
    float previous = 0.0f;
    // Every setting of the value counts (the screens' content frame tells by it whether the
    // widget's content code set the value), and whether the value is the one that code set.
    uint32_t valueSets = 0;
    bool valueFromRow = false;
    // While a scroll thumb is held: where the pointer took it, from the thumb's start.
    int32_t grab = 0;
};

// The shortest scroll thumb, in pixels: a pointer can take it and drag it.
constexpr int32_t kMinThumb = 8;

class Cobscrollbar : public Cobjects {
public:
    Cobscrollbar() : Cobjects(20, 0) {}
    int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    void toggle() override;
    void update() override;
    float getFloat() const override { return slider != nullptr ? slider->value : 0.0f; }
    void setFloat(float v, bool notify) override;
    void resolve() override;
    Cobjects* clone() const override;

    void buildParts();
    void setThumbSize(float share);
    // Places the slider and the arrows in the bar as it is now: with arrows the slider lies
    // between them; a bar without arrows gives the slider its whole length.
    void layoutParts();
    // Gives a bar made without arrows (a list's) its length along its axis: the slider spans
    // it while there is room for a track whose thumb moves (trackRoom); a shorter bar, asked
    // for arrows, shows its two arrow buttons alone.
    void fitLength(int32_t length, bool arrowsWhenShort);
    // Whether a bar of this cross size and length has room for a track with a moving thumb.
    static bool trackRoom(int32_t cross, int32_t length);

    Cobslidebar* slider = nullptr;
    Cobjects* plusArrow = nullptr;
    Cobjects* minusArrow = nullptr;
};

// A vertical bar without arrows at x, `width` wide and `height` high.
Cobscrollbar* makeScrollBar(int32_t x, int32_t width, int32_t height);

class Coblistbox : public Cobjects {
public:
    Coblistbox() : Cobjects(19, 0x200051) {}
    ~Coblistbox() override;
    void draw(const plat::Rect* clip) override;
    int onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    void update() override;
    void resolve() override;
    int32_t getValue() const override { return selected != nullptr ? selected->obUdef : 0; }
    uint32_t persistedFlags() const override { return rows != nullptr ? fileFlags : obFlags; }
    Cobjects* clone() const override;

protected:
    Coblistbox(int type, uint32_t flags) : Cobjects(type, flags) {}
    // Copies the list fields and gives the copy its own parts.
    void copyListInto(Coblistbox& c) const;
    void copyListFields(Coblistbox& c) const;

public:
    void buildParts();
    // A row showing the caller's text without copying it (see Cobstring::borrowText): its
    // length limit is bufferSize - 1, or the text's length when bufferSize is 0. The text
    // must outlive the row; clearRows and the list's destruction delete the row.
    Cobjects* addTextRow(const char* text, int32_t id, int32_t value, int32_t bufferSize, bool atHead, bool relayout);
    Cobjects* addTextRowCopy(const char* text, int32_t id, int32_t value, bool relayout);
    // The text as copied text rows (no relayout), broken between words so that each fits the
    // list's width beside its scroll bar in the rows' font; every row carries the id and value.
    // Returns the first row.
    Cobjects* addWrappedTextRows(const char* text, int32_t id, int32_t value);
    // A copied text row (no relayout) that shows the text cut in its middle to the list's width
    // beside its scroll bar when it is wider (a long name's start and end), the whole text
    // then its tip (setTextWithin).
    Cobjects* addTextRowWithin(const char* text, int32_t id, int32_t value);
    Cobjects* addPanelRow(int32_t width, int32_t id, bool atHead, bool relayout, bool showNow, CHap* panel);
    // The width a text row's text has: the list's, less its scroll bar's.
    int32_t rowRoom();
    void appendRow(Cobjects* row, int32_t id, bool atHead, bool relayout);
    void clearRows(bool keepScroll);
    void selectRow(Cobjects* row, bool notify, bool multi);
    Cobjects* selectRowById(int32_t id, bool notify, bool force, bool multi);
    void deselectAll();
    Cobjects* nextSelectedRow(Cobjects* after) const;
    // The first ordinary row after `after` (or from the first) whose flags word has bit 0.
    Cobjects* nextMarkedRow(Cobjects* after) const;
    // Selects the row after the first selected ordinary row and returns it, or clears the
    // selection and returns null.
    Cobjects* selectNextRow();
    // Restacks the rows from the top and gives the list (and `outer`) their total height.
    void stackRows(int32_t width, Cobjects* outer, bool shift);
    void saveSelection();
    void restoreSelection(bool scrollOnly);
    // Empties the destination and appends one entry per ordinary row that is on (by flags:
    // whose flags word has bit 0), in row order; listEntryId gives an entry's row id.
    void collectSelectedIds(bool byFlags, CLListHead& destination) const;
    std::vector<int32_t> collectSelectedIdArray() const;
    void reselectIds(const std::vector<int32_t>& ids);
    void saveMultiSelection();
    bool restoreMultiSelection();
    void setSortColumn(int32_t column);
    // Opens a group of a grouped list (1-based; 0 closes every group).
    void setViewIndex(int32_t group);
    void layoutRows();
    // Follows the scroll bar's value.
    void scrollToBar();
    plat::Rect rowArea() const;
    // The least height at which the list's scroll bar has room for a pointer to scroll by:
    // the bar's two arrows alone, or a strip list's two strips.
    int32_t shortestScrollingHeight() const;
    // The row under a window point (x, y), or none.
    Cobjects* rowAt(int32_t x, int32_t y) const;
    int32_t rowsHeight() const;

    Cobjects* rows = nullptr;            // row container
    Cobscrollbar* scrollBar = nullptr;
    Cobjects* upperStrip = nullptr;
    Cobjects* lowerStrip = nullptr;
    Cobjects* sortClear = nullptr;
    uint32_t listOptions = 0;            // bit 0 never show the bar, bit 1 never scroll
    int32_t offset = 0;
    int32_t scrollStep = 12;
    uint32_t rowFlags = 0;
    uint32_t fileFlags = 0;              // the flags before the parts were built
    Cobjects* selected = nullptr;
    int32_t savedId = 0, savedValue = 0, savedNumber = 0;
    uint8_t clickedHeader[2] = {};       // number, group
    uint8_t sortColumns[4] = {};
    uint8_t sortFlags[4] = {};
    float savedPosition = 0.0f;
    std::vector<int32_t> savedIds;
    CHap* headerScreen = nullptr;
    uint8_t openGroup = 0;               // 1-based group whose entries are built
    bool openGroupSet = false;
    int32_t openedFor = 0;               // the subject the owner opened the group for (its page's region)
    int32_t listKind = 0;                // read by the information-list builders
};

// The row id an entry of collectSelectedIds carries.
int32_t listEntryId(const CLListItem* entry);

class Cobwordlist : public Coblistbox {
public:
    Cobwordlist() : Coblistbox(23, 0x200051) {}
    int onMouse(int32_t, uint32_t, int32_t, int32_t) override { return 0; }
    int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    void resolve() override;
    Cobjects* clone() const override;

    void setWordText(const char* text, bool resetScroll);
    void rebuildWords();
    void showCaret(bool on);

    std::string text;
    int32_t caret = 0;
    bool caretShown = false;
};

// Cuts a text into rows no wider than `width` pixels, measuring each character (its bytes,
// core/text_chars.h) with `advance`: a row ends at a line feed or pilcrow, else at the last
// blank that fits, else before the character that does not fit.
std::vector<std::string> breakWords(const std::string& text, int32_t width,
                                    int32_t (*advance)(std::string_view character));
// The rows a text breaks into at `width` pixels (breakWords) in the font of a style.
std::vector<std::string> rowsOfText(const std::string& text, int32_t width, int32_t style);

// The static part panels that own every scroll bar's and list box's inner parts.
class CHscrollbar : public CHap {
public:
    int onMessage(uint32_t, uint32_t, int32_t, int32_t message, uint32_t wParam, int32_t lParam, int32_t extra,
                  Cobjects* widget, int32_t) override;
    void activateWidget(Cobjects* widget) override;
    void onWidgetChanged(Cobjects* widget) override;
    void onWidgetPressed(Cobjects* widget) override;
    void onWidgetReleased(Cobjects* widget) override;
};
class CHlistbox : public CHap {
public:
    void onWidgetChanged(Cobjects* widget) override;
};
CHscrollbar& scrollBarPanel();
CHlistbox& listBoxPanel();
