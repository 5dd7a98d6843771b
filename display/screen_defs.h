// Screen and widget definition records (sections HAPS and HAPOB of the screen files): the
// persisted part of a panel (CHap, display/panel.h) and of a widget (Cobjects, display/widget.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)

// One panel of a screen file.
struct ScreenDef {
    TextHandle hapname;
    uint32_t flags;            // bit 0 autorefresh, bit 3 opened as a popup menu
    TextHandle defaultparhap;  // screen that hosts the panel by default
    TextHandle defaultparob;   // widget of that screen that hosts it
    TextHandle buildnotes;
};

// One widget of a screen file. The fields from 80 on belong to one widget type each and
// share their storage; the type code decides which of them a record carries.
struct WidgetDef {
    uint16_t type;             // 0..23, the record's header value
    int16_t obSysuse;          // number inside its screen
    int16_t obSyspar;          // number of the parent widget
    uint16_t reserved6;
    TextHandle obName;
    uint32_t obFlags;
    uint32_t obState;
    int32_t obStyle;
    int32_t obUdef;
    TextHandle obUdefxp;
    uint8_t obUdefxc[4];
    int32_t obAction;
    int32_t obData;
    int32_t obDatafmt;
    TextHandle toolTip;
    TextHandle toolTipSel;
    TextHandle toolTipGrid;
    TextHandle hapname;        // owner panel by name
    int32_t obRect[4];         // left, top, right, bottom
    union {
        struct {               // text widgets (types 3 and 17)
            TextHandle teText;
            TextHandle teTextSel;
            TextHandle teTmplt;
            int32_t teLen;
            int32_t teJust;
            uint32_t teEditFlags;   // type 17 only
        } text;
        struct {               // picture widgets (type 6)
            int32_t bitmapstyles[2];
            int32_t currframe;
            uint8_t unused[12];
        } picture;
        struct {               // sliders (type 21)
            float botredrange;
            float topredrange;
            float numstops;
            float tabsize;
            float expnum;
            int32_t imax;
        } slider;
        struct {               // list boxes (type 19)
            int32_t defaultstyle;
            TextHandle headerhap;
            uint8_t unused[16];
        } list;
    } u;
};

#pragma pack(pop)

static_assert(sizeof(ScreenDef) == 20);
static_assert(sizeof(WidgetDef) == 104);
static_assert(offsetof(WidgetDef, obRect) == 64);
static_assert(offsetof(WidgetDef, u) == 80);

constexpr int kWidgetTypeCount = 24;

// A new zero-filled panel at the head of the screen registry.
ScreenDef* createScreenDef();
// A new widget of the type code's class (defaults set), or null for a code without a class.
WidgetDef* createWidget(int type);
// Runs when a panel's or a widget's lines are read: links them into screens.
void resolveScreenLinks(ScreenDef& screen);
void resolveWidgetLinks(WidgetDef& widget);
// The name of the screen a screen-reference field holds, or null.
const char* screenReferenceName(TextHandle reference);

// The panels of the registry (newest first) and the widgets the reader made (for tests).
size_t screenDefCount();
ScreenDef* screenDefAt(size_t i);
size_t widgetDefCount();
WidgetDef* widgetDefAt(size_t i);
// Deletes every panel and every widget the reader made, with their texts.
void releaseScreenDefs();

// Translates a widget's three tooltips unless bit 31 of its flags is set; a text widget
// (type 3) also has its text translated with its length limit as the minimum (the limit
// becomes the result) and then its selected text with that limit.
void translateWidgetTexts(WidgetDef& widget);
