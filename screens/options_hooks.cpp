// The options screens' rows: the player options' check boxes, volumes, news levels, delays,
// autosave, display resolution, the folder and file settings, the defaults and the write.
// Every change is written to the person's copy of the options file at once.
#include "screens/options_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "display/panel.h"
#include "display/display.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "screens/economy_common.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "sound/sound_cues.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/map_markers.h"
#include "world/peer_session.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// A check box of the options: the code, its flag word and bit.
struct OptionBit {
    int code;
    uint32_t GameOptions::*word;
    uint32_t bit;
};
constexpr OptionBit kOptionBits[] = {
    {81, &GameOptions::flags1, optFlags1::ovshowownership},    {83, &GameOptions::flags1, optFlags1::ovshowborders},
    {87, &GameOptions::flags1, optFlags1::ovshowloyalty},      {91, &GameOptions::flags1, optFlags1::ovshowunits},
    {92, &GameOptions::flags1, optFlags1::ovshowupgrades},     {256, &GameOptions::flags1, optFlags1::ovshowcurrbord},
    {718, &GameOptions::flags0, optFlags0::bdistancehexes},    {719, &GameOptions::flags0, optFlags0::bshowmixedinlists},
    {456, &GameOptions::flags2, optFlags2::bautodeployset},    {457, &GameOptions::flags2, optFlags2::bcontinuousset},
    {861, &GameOptions::flags3, optFlags3::bpauseonevent},     {1160, &GameOptions::flags1, optFlags1::ovshowrangecircle},
    {1161, &GameOptions::flags0, optFlags0::bshowequipulistob}, {1163, &GameOptions::flags0, optFlags0::bunithudmulti},
    {1165, &GameOptions::flags1, optFlags1::ovshowgrid},       {1166, &GameOptions::flags1, optFlags1::ovshowhighground},
    {1167, &GameOptions::flags0, optFlags0::bunitnozoom},      {1168, &GameOptions::flags0, optFlags0::bunithudssize},
    {1169, &GameOptions::flags0, optFlags0::bunithudpcolor},   {1170, &GameOptions::flags1, optFlags1::ovshowlos},
    {1171, &GameOptions::flags0, optFlags0::bunitallpath},     {1173, &GameOptions::flags1, optFlags1::bautomappitch},
    {1174, &GameOptions::flags1, optFlags1::mapnoedgerot},     {1175, &GameOptions::flags1, optFlags1::ovshowsupply},
    {1176, &GameOptions::flags1, optFlags1::ovshowgrounddef},  {1177, &GameOptions::flags1, optFlags1::ovshowclosecombat},
    {1178, &GameOptions::flags1, optFlags1::ovshowcitynames},  {1431, &GameOptions::flags3, optFlags3::bnotipshow},
    {1628, &GameOptions::flags0, optFlags0::bunithudon},       {1648, &GameOptions::flags1, optFlags1::ovshowwater},
    {1727, &GameOptions::flags1, optFlags1::ovshowgarrisons},  {1886, &GameOptions::flags3, optFlags3::bformationmoveshift},
};

const OptionBit* optionBit(int code)
{
    for (const OptionBit& b : kOptionBits)
        if (b.code == code)
            return &b;
    return nullptr;
}

// Option bit number n counted across the four flag words.
uint32_t* optionWord(int32_t n)
{
    if (n < 0 || n >= 128)
        return nullptr;
    uint32_t* words[4] = {&gGameOptions.flags0, &gGameOptions.flags1, &gGameOptions.flags2, &gGameOptions.flags3};
    return words[n / 32];
}

int entryOf(const Cobjects& w, int count) { return std::clamp(choiceValue(w), 0, count - 1); }

// Content.

void optionCheckBox(HookCall& c)
{
    const OptionBit* b = optionBit(c.widget.obData);
    if (b == nullptr)
        return;
    const bool set = (gGameOptions.*(b->word) & b->bit) != 0;
    if (b->code == 1886)
        c.on = !set;
    else
        c.on = set;
}

// A resource overlay button: on while the overlay shows its product.
void resourceOverlayShown(HookCall& c)
{
    c.on = (gGameOptions.flags1 & optFlags1::ovshowresources) && theMapView().resourceOverlay == c.N + 1;
}

// The present-borders switch shows its option and is itself kept out of sight (a button
// that toggles it shows the option by its bit number, code 1200).
void currentBordersSwitch(HookCall& c)
{
    optionCheckBox(c);
    c.shown = false;
}

void pauseOnEventShown(HookCall& c) { c.shown = (gGameOptions.flags3 & optFlags3::bpauseonevent) != 0; }

void optionBitByNumber(HookCall& c)
{
    const uint32_t* word = optionWord(c.N);
    c.on = word != nullptr && (*word & (1u << (c.N % 32))) != 0;
}

void soundMuted(HookCall& c)
{
    const uint32_t both = optFlags2::bsoundmute | optFlags2::bmusicmute;
    c.on = (gGameOptions.flags2 & both) == both;
}

void volumeSlider(HookCall& c)
{
    if (c.widget.type != 21)
        return;
    auto& slider = static_cast<Cobslidebar&>(c.widget);
    slider.setValue(gGameOptions.opvolume[std::clamp(c.N, 0, 9)]);
}

// News level text of news kind N: levelword entry 4 at 0 (every item shown), else by the threshold.
void newsLevelText(HookCall& c)
{
    const int32_t s = gGameOptions.showlevels[std::clamp(c.N, 0, 3)];
    c.setText(LOCALIZED(levelword, s <= 0 ? 4 : std::min(s / 19 + 1, 3)));
}

void newsLevelSlider(HookCall& c)
{
    if (c.widget.type != 21)
        return;
    auto& slider = static_cast<Cobslidebar&>(c.widget);
    slider.u.slider.imax = 50;
    slider.setValue(float(gGameOptions.showlevels[std::clamp(c.N, 0, 3)]) / 50.0f);
}

// A delay in seconds; on its row of choice buttons, the choice that gives the delay lit (none
// when the options file holds a delay the row does not offer).
void delaySeconds(HookCall& c)
{
    const uint32_t held = gGameOptions.opdelaysms[std::clamp(c.N, 0, 5)];
    c.number = float(held) * 0.001f;
    int32_t chosen = -1;
    for (int i = 0; i < 6; ++i)
        if (uint32_t ms = 0; delayMilliseconds(kDelayChoices[i], ms) && ms == held)
            chosen = i;
    showChoice(c.widget, chosen);
}

// The autosave row lights the interval the options hold (none for one it does not offer).
void autosaveChoice(HookCall& c)
{
    const auto* at = std::find(std::begin(kAutosaveChoices), std::end(kAutosaveChoices), gGameOptions.autosaveturns);
    showChoice(c.widget, at != std::end(kAutosaveChoices) ? int32_t(at - std::begin(kAutosaveChoices)) : -1);
}

void autosaveText(HookCall& c)
{
    const char* word = LOCALIZED(localwords, 21);
    c.setText(word != nullptr && *word != '\0' ? word : "Off");
    if (gGameOptions.autosaveturns != 0)
        c.integer = gGameOptions.autosaveturns;
}

// A window size to choose; lit when it is the size the settings hold (after a restart too).
void resolutionText(HookCall& c)
{
    const Resolution& r = kResolutions[std::clamp(c.N, 0, 9)];
    c.setText(std::to_string(r.width) + "x" + std::to_string(r.height));
    c.on = r.width == gRegistrySettings.gamerezX && r.height == gRegistrySettings.gamerezY;
}

void currentResolution(HookCall& c)
{
    c.setText(std::to_string(gRegistrySettings.gamerezX) + "x" + std::to_string(gRegistrySettings.gamerezY));
}

void hardwareCursorOn(HookCall& c) { c.on = gRegistrySettings.has(settings_flag::UseHWCursor); }
void videoFixOn(HookCall& c) { c.on = gRegistrySettings.has(settings_flag::UseVideofix); }
// The saved-game folder as a plain name, without the separators it is kept with.
void saveFolderText(HookCall& c)
{
    std::string folder = gRegistrySettings.saveGamePath;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    c.setText(folder);
}
void optionsFileText(HookCall& c) { c.setText(gRegistrySettings.optionsFile); }

// The display's frame-rate counter and the map pictures' detail (a machine setting).
void frameRateShown(HookCall& c) { c.on = gDisplay.frameRateSwitch != 0; }
// A detail of the map pictures to choose; lit when it is the one the settings hold.
void pictureDetailWord(HookCall& c)
{
    c.setText(LOCALIZED(satres, c.N));
    c.on = (c.N != 0) == gRegistrySettings.has(settings_flag::Maptilehires);
}
void pictureDetailNow(HookCall& c) { c.setText(LOCALIZED(satres, gRegistrySettings.has(settings_flag::Maptilehires) ? 1 : 0)); }
// The picture choice that is in force: the display runs in 32-bit colour.
void colourWord(HookCall& c) { c.setText(LOCALIZED(colordepth, c.N)); }
void colourNow(HookCall& c) { c.setText(LOCALIZED(colordepth, 1)); }
void lossWord(HookCall& c) { c.setText(LOCALIZED(ordlosstol, c.N + 2)); }
void lossAny(HookCall& c) { c.setText(LOCALIZED(ordlosstol, 4)); }
void unitChoiceWord(HookCall& c) { c.setText(LOCALIZED(milselect, c.N)); }
void productUnitWord(HookCall& c) { c.setText(LOCALIZED(productsl, c.N)); }

// The settings page's four stored numbers and the order panel's three stored values.
void settingsNumber(HookCall& c)
{
    const int i = c.widget.obData == 1247 ? 0 : c.widget.obData == 1248 ? 1 : c.widget.obData == 1251 ? 2 : 3;
    c.integer = screenState().settingsValues[i];
}
void orderPanelValue(HookCall& c) { c.number = screenState().orderPanelValues[std::clamp(c.widget.obData - 1476, 0, 2)]; }
void selectedUnitCount(HookCall& c) { c.integer = int32_t(mapOrders().selection.size()); }

// A map marker's settings, the ones a new marker takes (the marker on the clicked hex takes a
// change too): the buttons show the setting chosen, its word as the tooltip.
void markerSetting(HookCall& c)
{
    const int index = std::clamp(c.widget.obData - 1347, 0, 3);
    const int32_t value = markerStyles()[index];
    Cobjects& w = c.widget;
    w.groupValue = value;
    if (w.obFlags & wflag::kRadioGroup)
        for (Cobjects* child = w.firstChild; child != nullptr; child = child->next)
            if (child->obFlags & wflag::kExclusive)
                setStateBits(child, wstate::kOn, child->obUdef == value);
    if (w.type == kPictureWidget)
        w.u.picture.currframe = value;
    const char* word = index == 0 ? LOCALIZED(selmaxunits, value)
                       : index == 1 ? LOCALIZED(selairsupport, value)
                       : index == 2 ? LOCALIZED(autobuild1, value)
                                    : LOCALIZED(hotspotreq, value);
    setTooltip(&w, 0, word);
}
void markerWord(HookCall& c)
{
    switch (c.widget.obData) {
    case 1351: c.setText(LOCALIZED(selmaxunits, c.N)); break;
    case 1352: c.setText(LOCALIZED(selairsupport, c.N)); break;
    case 1353: case 1382: c.setText(LOCALIZED(autobuild1, c.N)); break;
    case 1383: c.setText(LOCALIZED(autobuild2, c.N)); break;
    default: c.setText(LOCALIZED(hotspotreq, c.N)); break;
    }
}

// Activate.

void toggleOption(HookCall& c)
{
    const OptionBit* b = optionBit(c.widget.obAction);
    if (b == nullptr)
        return;
    gGameOptions.*(b->word) ^= b->bit;
    if (b->code == 1165)
        gGameOptions.flags3 ^= optFlags3::devshowcodes;
    // The tilt that follows the zoom: turned off, the map lies flat; either way the zoom is
    // set again, which tilts the map for its zoom when the option is on.
    if (b->code == 1173) {
        MapView& view = theMapView();
        if (!(gGameOptions.flags1 & optFlags1::bautomappitch))
            view.tilt = 0.0f;
        view.setZoom(view.zoom);
    }
    keepOptionChanges();
}

// 258: the map's zoom between its limits; moving the slider zooms the map.
void zoomSlider(HookCall& c)
{
    const MapView& v = theMapView();
    showFigure(c, v.zoom - v.minZoom, v.maxZoom - v.minZoom);
}

void zoomMoved(HookCall& c)
{
    MapView& v = theMapView();
    float target = 0;
    if (sliderTarget(c, v.maxZoom - v.minZoom, target))
        v.setZoom(target + v.minZoom);
}

// Money figures a day or a year: the option and the screens' divisor change together.
void togglePerDay(HookCall&)
{
    gGameOptions.flags2 ^= optFlags2::dayannual;
    screenState().dayDivisor = (gGameOptions.flags2 & optFlags2::dayannual) != 0 ? 365.0f : 1.0f;
    keepOptionChanges();
}

void toggleOptionNumber(HookCall& c)
{
    if (uint32_t* word = optionWord(c.widget.obUdef)) {
        *word ^= 1u << (c.widget.obUdef % 32);
        applySoundSettings();
        keepOptionChanges();
    }
}

// The resource overlay: on with the button's product, or off (the button switches itself off).
void showResourceOverlay(HookCall& c)
{
    gGameOptions.flags1 |= optFlags1::ovshowresources;
    theMapView().resourceOverlay = c.widget.obUdef + 1;
    keepOptionChanges();
}

void hideResourceOverlay(HookCall& c)
{
    gGameOptions.flags1 &= ~optFlags1::ovshowresources;
    setStateBits(&c.widget, wstate::kOn, false);
    keepOptionChanges();
}

void muteAll(HookCall&)
{
    const uint32_t both = optFlags2::bsoundmute | optFlags2::bmusicmute;
    if ((gGameOptions.flags2 & both) == both)
        gGameOptions.flags2 &= ~both;
    else
        gGameOptions.flags2 |= both;
    applySoundSettings();
    keepOptionChanges();
}

void chooseDelay(HookCall& c)
{
    uint32_t ms = 0;
    const int entry = c.widget.parent != nullptr && (c.widget.parent->obFlags & wflag::kRadioGroup)
                          ? c.widget.parent->obUdef
                          : c.widget.obUdef;
    if (entry < 0 || entry > 5 || !delayMilliseconds(kDelayChoices[entryOf(c.widget, 6)], ms))
        return;
    gGameOptions.opdelaysms[entry] = ms;
    keepOptionChanges();
}

void chooseAutosave(HookCall& c)
{
    gGameOptions.autosaveturns = kAutosaveChoices[entryOf(c.widget, 5)];
    keepOptionChanges();
}

void defaults(HookCall& c)
{
    // The defaults replace the person's options, which are then written as they now are.
    gGameOptions.setDefaults();
    markOptionsReadWhole(&gGameOptions);
    applySoundSettings();
    keepOptionChanges();
    if (c.widget.obAction == 1430)
        setStateBits(&c.widget, wstate::kHidden, true);
}

void writeOptions(HookCall&)
{
    if (failed(writeOptionsFiles(gGameOptions, gRegistrySettings.optionsFile.c_str())))
        writeLog(gAppWindow, "Options not written\n");
}

void chooseResolution(HookCall& c)
{
    const Resolution& r = kResolutions[entryOf(c.widget, 10)];
    gRegistrySettings.gamerezX = r.width;
    gRegistrySettings.gamerezY = r.height;
}

void toggleHardwareCursor(HookCall&)
{
    gRegistrySettings.set(settings_flag::UseHWCursor, !gRegistrySettings.has(settings_flag::UseHWCursor));
}

void toggleVideoFix(HookCall&)
{
    gRegistrySettings.set(settings_flag::UseVideofix, !gRegistrySettings.has(settings_flag::UseVideofix));
}

// The frame-rate counter on or off.
void toggleFrameRate(HookCall&) { gDisplay.frameRateSwitch = gDisplay.frameRateSwitch != 0 ? 0 : 1; }

// The unit display pair steps (off, off), (on, off), (on, on), (off, on) and back.
void stepUnitDisplay(HookCall&)
{
    const uint32_t on = optFlags0::bunithudon, disc = optFlags0::bunitdiscon;
    const uint32_t now = gGameOptions.flags0 & (on | disc);
    const uint32_t next = now == 0 ? on : now == on ? (on | disc) : now == (on | disc) ? disc : 0;
    gGameOptions.flags0 = (gGameOptions.flags0 & ~(on | disc)) | next;
    keepOptionChanges();
}

// The units' size on the map: 1.0, 0.75, 0.5 in turn.
void stepUnitScale(HookCall&)
{
    float& scale = gGameOptions.unitscaleadj;
    scale = scale <= 0.6f ? 1.0f : scale <= 0.8f ? 0.5f : 0.75f;
    keepOptionChanges();
}

// The map pictures' detail, from the next start.
void choosePictureDetail(HookCall& c) { gRegistrySettings.set(settings_flag::Maptilehires, choiceValue(c.widget) != 0); }

void openSettings(HookCall&)
{
    if (!peerSession().sessionActive)
        openScreenPopup("POP_SETTINGS", kPopupCentred);
}

void openHotkeys(HookCall&) { openScreenPopup("POP_HOTKEY", kPopupCentred); }

// Value-changed.

void volumeMoved(HookCall& c)
{
    if (c.widget.type != 21 || c.widget.obUdef < 0 || c.widget.obUdef > 9)
        return;
    gGameOptions.opvolume[c.widget.obUdef] = std::clamp(static_cast<Cobslidebar&>(c.widget).value, 0.0f, 1.0f);
    applySoundSettings();
    keepOptionChanges();
}

void newsLevelMoved(HookCall& c)
{
    if (c.widget.type != 21 || c.widget.obUdef < 0 || c.widget.obUdef > 3)
        return;
    gGameOptions.showlevels[c.widget.obUdef] = int32_t(std::lround(static_cast<Cobslidebar&>(c.widget).value * 50.0f));
    keepOptionChanges();
}

// The saved-game folder and the options file name: plain names only, kept under the person's
// own folders; a name that is not one is refused and the setting stays as it was.
void settingTyped(HookCall& c)
{
    if (c.text == nullptr)
        return;
    const char* typed = textOf(c.text);
    const std::string name = typed != nullptr ? typed : "";
    const bool folder = c.widget.obAction == 1264;
    const std::string problem = settingNameProblem(name, folder ? 96 : 14);
    if (!problem.empty()) {
        writeLog(gAppWindow, "Setting refused: %s\n", problem.c_str());
        return;
    }
    if (folder)
        gRegistrySettings.saveGamePath = name + "\\";
    else
        gRegistrySettings.optionsFile = name;
}

} // namespace

// Read digit by digit, so that the result does not hang on the floating-point rounding mode.
bool delayMilliseconds(const char* seconds, uint32_t& milliseconds)
{
    if (seconds == nullptr || *seconds == '\0')
        return false;
    uint64_t whole = 0, thousandths = 0;
    int decimals = 0;
    bool point = false, digits = false, roundUp = false;
    for (const char* p = seconds; *p != '\0'; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            return false;
        digits = true;
        const unsigned d = unsigned(*p - '0');
        if (!point) {
            whole = whole * 10 + d;
            if (whole > 3600)
                return false;
        } else if (decimals < 3) {
            thousandths = thousandths * 10 + d;
            ++decimals;
        } else if (decimals == 3) {
            roundUp = d >= 5;
            ++decimals;
        }
    }
    if (!digits)
        return false;
    for (; decimals < 3; ++decimals)
        thousandths *= 10;
    const uint64_t ms = whole * 1000 + thousandths + (roundUp ? 1 : 0);
    if (ms > 3600000)
        return false;
    milliseconds = uint32_t(ms);
    return true;
}

std::string settingNameProblem(const std::string& name, size_t maxLength)
{
    std::string bare = name;
    while (!bare.empty() && (bare.back() == '\\' || bare.back() == '/'))
        bare.pop_back();
    if (bare.empty())
        return "the name is empty";
    if (bare.size() > maxLength)
        return "\"" + bare + "\" is longer than " + std::to_string(maxLength) + " characters";
    for (const char ch : bare)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            return "\"" + bare + "\" is not a plain name";
    if (bare.find("..") != std::string::npos)
        return "\"" + bare + "\" is not a plain name";
    return {};
}

void keepOptionChanges()
{
    if (optionsReadWhole(gGameOptions))
        writeOptionsFiles(gGameOptions, gRegistrySettings.optionsFile.c_str());
}

void registerOptionsHooks()
{
    for (const OptionBit& b : kOptionBits) {
        if (b.code >= 1160)
            addScreenHook(HookKind::Content, b.code, optionCheckBox);
        addScreenHook(HookKind::Activate, b.code, toggleOption);
    }
    addScreenHook(HookKind::Content, 1914, pauseOnEventShown);
    addScreenHook(HookKind::Content, 861, optionCheckBox);
    addScreenHook(HookKind::Content, 256, currentBordersSwitch);
    addScreenHook(HookKind::Content, 1153, resourceOverlayShown);
    addScreenHook(HookKind::Activate, 1153, showResourceOverlay);
    addScreenHook(HookKind::Activate, 1172, hideResourceOverlay);
    addScreenHook(HookKind::Content, 1200, optionBitByNumber);
    addScreenHook(HookKind::Content, 1179, soundMuted);
    addScreenHook(HookKind::Content, 1201, volumeSlider);
    addScreenHook(HookKind::Content, 1250, newsLevelText);
    addScreenHook(HookKind::Content, 1253, newsLevelSlider);
    addScreenHook(HookKind::Content, 1206, delaySeconds);
    addScreenHook(HookKind::Content, 1262, autosaveText);
    addScreenHook(HookKind::Content, 1824, autosaveChoice);
    addScreenHook(HookKind::Content, 1797, resolutionText);
    addScreenHook(HookKind::Content, 1798, currentResolution);
    addScreenHook(HookKind::Content, 1444, hardwareCursorOn);
    addScreenHook(HookKind::Content, 1792, videoFixOn);
    addScreenHook(HookKind::Content, 1264, saveFolderText);
    addScreenHook(HookKind::Content, 1266, optionsFileText);

    addScreenHook(HookKind::Activate, 1200, toggleOptionNumber);
    addScreenHook(HookKind::Activate, 269, togglePerDay);
    addScreenHook(HookKind::Content, 258, zoomSlider);
    addScreenHook(HookKind::Changed, 258, zoomMoved);
    addScreenHook(HookKind::Activate, 1179, muteAll);
    addScreenHook(HookKind::Activate, 1234, chooseDelay);
    addScreenHook(HookKind::Activate, 1824, chooseAutosave);
    addScreenHooks(HookKind::Activate, {593, 1430}, defaults);
    addScreenHook(HookKind::Activate, 731, writeOptions);
    addScreenHook(HookKind::Activate, 1796, chooseResolution);
    addScreenHook(HookKind::Activate, 1444, toggleHardwareCursor);
    addScreenHook(HookKind::Activate, 1792, toggleVideoFix);
    addScreenHook(HookKind::Activate, 1115, openSettings);
    addScreenHook(HookKind::Activate, 1649, openHotkeys);

    addScreenHook(HookKind::Content, 1164, frameRateShown);
    addScreenHook(HookKind::Activate, 1164, toggleFrameRate);
    addScreenHook(HookKind::Activate, 1162, stepUnitDisplay);
    addScreenHook(HookKind::Activate, 1937, stepUnitScale);
    addScreenHook(HookKind::Activate, 1793, choosePictureDetail);
    addScreenHook(HookKind::Content, 1794, pictureDetailWord);
    addScreenHook(HookKind::Content, 1795, pictureDetailNow);
    addScreenHooks(HookKind::Content, {1805, 1808}, colourWord);
    addScreenHooks(HookKind::Content, {1806, 1809}, colourNow);
    addScreenHook(HookKind::Content, 1811, lossWord);
    addScreenHook(HookKind::Content, 1812, lossAny);
    addScreenHook(HookKind::Content, 1187, unitChoiceWord);
    addScreenHook(HookKind::Content, 1271, productUnitWord);
    addScreenHooks(HookKind::Content, {1247, 1248, 1251, 1252}, settingsNumber);
    addScreenHooks(HookKind::Content, {1476, 1477, 1478}, orderPanelValue);
    addScreenHook(HookKind::Content, 1475, selectedUnitCount);
    addScreenHooks(HookKind::Content, {1347, 1348, 1349, 1350}, markerSetting);
    addScreenHooks(HookKind::Content, {1351, 1352, 1353, 1354, 1382, 1383}, markerWord);
    addScreenHook(HookKind::Changed, 1201, volumeMoved);
    addScreenHook(HookKind::Changed, 1253, newsLevelMoved);
    addScreenHooks(HookKind::Changed, {1264, 1266}, settingTyped);
    for (const char* name : {"POP_SETTINGS", "POP_HOTKEY"})
        addHardWiredScreen(name);
}
