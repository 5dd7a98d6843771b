// The check of the widgets' looks (check_screens' look part): a text widget that draws a box
// of its own (a filled style, or the button skin tinted by its style) must keep its text
// readable on that box in every look the player meets: off and on (lit, chosen or held down),
// and, for a widget with the hover look, each of them under the pointer. A list's rows are
// checked in the list's row style and row flags. Readable is a contrast of at least
// kMinTextContrast between the text colour and the box's colour (relative luminance, as the
// usual accessibility measure has it); a translucent fill is taken over a panel's fill, and
// the skin as the mean colour of its cell in the bundled interface sheet.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/interface_pictures.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "platform/files.h"
#include "platform/images.h"
#include "world/settings.h"

namespace screen_looks {

constexpr double kMinTextContrast = 4.5;
// What lies under a translucent fill: a panel's own fill (style 25).
constexpr int kPanelStyle = 25;

// The mean colour of the button skin's off and on cells (0xRRGGBB); none when the sheet
// cannot be read.
struct SkinColours {
    uint32_t off = 0, on = 0;
    bool read = false;
};

inline uint32_t cellMean(const plat::Image& im, int32_t left, int32_t top, int32_t width, int32_t height)
{
    uint64_t sum[3] = {};
    uint64_t n = 0;
    for (int32_t y = top; y < top + height && y < im.height; ++y)
        for (int32_t x = left; x < left + width && x < im.width; ++x) {
            const uint32_t p = im.at(x, y);
            for (int c = 0; c < 3; ++c)
                sum[c] += (p >> (16 - 8 * c)) & 0xFF;
            ++n;
        }
    if (n == 0)
        return 0;
    return uint32_t((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
}

inline SkinColours readSkinColours()
{
    RegistrySettings settings;
    NetworkSettings network;
    loadRegistrySettings(nullptr, settings, network);
    SkinColours skin;
    const auto bytes = plat::readFile(interfaceSheetName(settings, 0));
    plat::Image im;
    std::string error;
    if (!bytes || !plat::decodePng(bytes->data(), bytes->size(), im, error))
        return skin;
    // The middle of each cell: the face the text lies on, without its fixed edges.
    skin.off = cellMean(im, kSkinOffX + kSkinBorder, kSkinY + kSkinBorder, kSkinW - 2 * kSkinBorder,
                        kSkinH - 2 * kSkinBorder);
    skin.on = cellMean(im, kSkinOnX + kSkinBorder, kSkinY + kSkinBorder, kSkinW - 2 * kSkinBorder,
                       kSkinH - 2 * kSkinBorder);
    skin.read = true;
    return skin;
}

inline double relativeLuminance(uint32_t rgb)
{
    double l = 0.0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = double((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
        l += weight[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return l;
}

// The contrast of two colours (0xRRGGBB), 1 (none) to 21.
inline double contrast(uint32_t a, uint32_t b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An ARGB fill over an opaque colour.
inline uint32_t over(uint32_t argb, uint32_t under)
{
    const uint32_t a = argb >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t top = (argb >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
        out |= ((top * a + bottom * (255 - a)) / 255) << shift;
    }
    return out;
}

// A colour times a tint, channel by channel (a texture drawn tinted).
inline uint32_t tinted(uint32_t rgb, uint32_t tint)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((rgb >> shift) & 0xFF) * ((tint >> shift) & 0xFF)) / 255) << shift;
    return out;
}

// The colour of the widget's box in its present look; false for a widget that draws no box
// of its own (its text lies on what is under it, which no look changes).
inline bool faceColour(const Cobjects& w, const SkinColours& skin, uint32_t& face)
{
    const uint32_t panel = over(gStyles[kPanelStyle].fillColour[0], 0);
    if (drawsSkin(w)) {
        if (!skin.read)
            return false;
        face = over(0xFF000000u | tinted(showsOn(w) ? skin.on : skin.off, skinTint(w)), panel);
        return true;
    }
    if (widgetStyle(w).kind != 0)
        return false;
    face = over(lookFillColour(w), panel);
    return true;
}

// The looks of the widget whose text does not stand out from its box, as " off 1.6:1" words.
inline std::string unreadableLooks(Cobjects& w, const SkinColours& skin)
{
    const uint32_t state = w.obState;
    std::string out;
    for (const bool hover : {false, true}) {
        if (hover && !(w.obFlags & wflag::kHoverLook))
            continue;
        for (const bool on : {false, true}) {
            w.obState = (state & ~(wstate::kOn | wstate::kHovered)) | (on ? wstate::kOn : 0u) |
                        (hover ? wstate::kHovered : 0u);
            uint32_t face = 0;
            if (!faceColour(w, skin, face))
                continue;
            const double c = contrast(face, widgetStyle(w).textColour[showsOn(w) ? 1 : 0] & 0xFFFFFFu);
            if (c >= kMinTextContrast)
                continue;
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, " %.1f:1", c);
            out += std::string(out.empty() ? "" : ",") + (on ? " on" : " off") + (hover ? " under the pointer" : "") + ratio;
        }
    }
    w.obState = state;
    return out;
}

// Every text widget of the bundled screens (and every list's rows) whose text does not stand
// out from its box in some look, as "FILE: PANEL: widget NAME: ..." lines.
inline std::vector<std::string> lookContrastProblems(const SkinColours& skin)
{
    std::vector<std::string> out;
    if (!skin.read)
        out.push_back("the button skin of interface sheet 0 cannot be read to measure the buttons' looks");
    forEachScreenFileWidget("HAPSQV\\", [&](const std::string& file, CHap& p, Cobjects& w) {
        std::string looks, what = "its text";
        if (w.type == 3 && dynamic_cast<Cobstring*>(&w) != nullptr) {
            looks = unreadableLooks(w, skin);
        } else if (auto* list = dynamic_cast<Coblistbox*>(&w); list != nullptr && w.type == 19) {
            Cobstring row;   // a row as the list makes it
            row.obStyle = uint32_t(list->u.list.defaultstyle);
            row.obFlags = list->rowFlags;
            looks = unreadableLooks(row, skin);
            what = "its rows' text";
        }
        if (looks.empty())
            return;
        const char* label = recordText(w.obName);
        char wanted[16];
        std::snprintf(wanted, sizeof wanted, "%.1f:1", kMinTextContrast);
        out.push_back(file + ": " + (p.name() != nullptr ? p.name() : "") + ": widget " +
                      (label != nullptr && *label != '\0' ? label : "#" + std::to_string(w.obSysuse)) + ": " + what +
                      " does not stand out from its box (" + wanted + " wanted):" + looks);
    });
    return out;
}

} // namespace screen_looks
