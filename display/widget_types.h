// The widget factory, the plain widgets (Cobnull, Cobbox), the picture widget (Cobddbitmap)
// and the box drawing every widget class shares.
#pragma once
#include <cstdint>
#include <vector>

#include "display/styles.h"
#include "display/widget.h"

class Texture;

class Cobnull : public Cobjects {
public:
    Cobnull() : Cobjects(0, 0) {}
    Cobjects* clone() const override;
};

class Cobbox : public Cobjects {
public:
    Cobbox() : Cobjects(1, 0) {}
    void draw(const plat::Rect* clip) override;
    Cobjects* clone() const override;
};

class Cobddbitmap : public Cobjects {
public:
    Cobddbitmap() : Cobjects(6, 0x200081) {}
    void draw(const plat::Rect* clip) override;
    Cobjects* clone() const override;

    Texture* textureOverride[2] = {};
    plat::Rect sourceOverride[2] = {};
};

// The widget keyword of a type code ("OBBOX"), "UNKNOWN" for codes 7..15, null outside 0..23.
const char* widgetTypeKeyword(int type);

// The style record and the "on" and hover looks of a widget.
const StyleRecord& widgetStyle(const Cobjects& w);
bool showsOn(const Cobjects& w);
bool showsHover(const Cobjects& w);
// The fill colour the look asks for (off or on; hover by OR or in its place).
uint32_t lookFillColour(const Cobjects& w);
// Whether the widget's box is the button skin of the interface sheet (tinted by its fill
// colour) rather than a plain box.
bool drawsSkin(const Cobjects& w);
// The tint of a skinned box in its look: the hover colour in its place under the pointer,
// else the on or off colour.
uint32_t skinTint(const Cobjects& w);

// The BITMAPS record of a picture widget's layer 0 or 1 (null when out of range).
const BitmapRecord* bitmapRecord(const Cobddbitmap* w, int layer);

// A picture button made by code (the scroll bars' arrows).
Cobddbitmap* makeBitmapButton(int32_t top, int32_t left, uint32_t flags, int32_t style, int32_t width,
                              int32_t height, int32_t bitmap, int32_t id);

void drawBox(Cobjects* w);

// One piece of a skinned button: where it goes and where it comes from in the sheet.
struct SkinPiece {
    plat::Rect dest;
    plat::Rect source;
};
// Cuts a destination into the pieces of a button skin whose cell is cellW x cellH at
// (sx, sy) with `border` pixels of fixed edge.
std::vector<SkinPiece> skinPieces(const plat::Rect& dest, int32_t sx, int32_t sy, int32_t cellW, int32_t cellH,
                                  int32_t border);
// The skin cell of the bundled interface sheet 0.
constexpr int32_t kSkinOffX = 0, kSkinOnX = 48, kSkinY = 32, kSkinW = 48, kSkinH = 48, kSkinBorder = 8;

// The source rectangle of an animation frame: frames lie in a grid with 2-pixel gaps.
plat::Rect frameSource(const plat::Rect& first, const BitmapRecord& record, int32_t frame, bool countBack);
