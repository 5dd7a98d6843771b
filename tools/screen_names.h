// The check of the widgets that show names (check_screens' name part): a region's name, a
// ruler's or minister's name, a saved network game's name, a mail's row (the sender's short
// name and the subject), a unit type's class, an agreement's money or goods (and an offer
// side's rows, and the budget's loans: an agreement the region pays after its payee's short
// name, the goods a debt owes), a technology's name (one a unit type or a project needs too),
// a unit type's name (a unit's, which is its type's for a foreign unit or with the equipment
// shown in lists; a base's), a product's name or unit. Their texts come from the game, not from
// the screen files, so each is measured with the widest name of its kind that the bundled data
// holds (every scenario's regions and unit types, every person of the people table, every
// scenario's name, every mail template's subject, every class of the interface words, every
// technology's name and the words of its research: state, risk, public opinion, every form of
// government, every product's words) in the widget's own font, and must fit the widget; a
// list's rows must fit beside its scroll bar. A widget that shows an entry of an interface
// word list by its own number (a product's name, an options choice, a standing order's level)
// must fit that word (a product's name by the widget's own number among them). A field that
// shows a technology's money or research points must fit the largest such figure of the bundled
// technologies, and one that shows an approval its whole, written in the field's own format.
// A text widget showing a saved game's name, which a person may type wider than any box, keeps
// its text inside its box (the game cuts such a name in its middle to the box). The unit
// details' popups are filled for every unit type and unit of every scenario by the game's own
// rows, and each text they show must fit its widget.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_format.h"
#include "display/screen_defs.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "platform/files.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "world/loans.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_presentation.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/unit_text.h"
#include "world/world.h"

namespace screen_names {

// The names of the bundled data, of each kind.
struct BundledNames {
    std::vector<std::string> regions;     // every scenario's regions, as the screens show them
    std::vector<std::string> persons;     // every person, in both name orders
    std::vector<std::string> scenarios;   // the scenarios' names
    std::vector<std::string> ministers;   // a minister's post: "<department> minister"
    std::vector<std::string> shortRegions;  // every scenario's regions by their short names
    std::vector<std::string> mailSubjects;  // the news and mail templates' subjects
    std::vector<std::string> classes;     // the unit types' classes ("milclass")
    std::vector<std::string> technologies;  // the technologies' names
    // Every scenario's unit types by name: all of them, those that are no facility (the
    // design and build lists') and the facilities (the facility lists'); the bases a type
    // goes on; and a unit's name where it is its type's (cut as a unit's name is).
    std::vector<std::string> unitTypes, forces, facilities, bases, unitNames;
    // A product's words (the products alone, not the totals after them): its name, its long
    // name, its unit and its unit written out.
    std::vector<std::string> products, productsLong, productUnits, productUnitsLong;
    // The words of a technology's research: its states ("techstatus"), its risk levels
    // ("levelword") and what the public thinks of it ("publicopinion").
    std::vector<std::string> researchStates, riskLevels, opinions;
    std::vector<std::string> governments;  // the forms of government ("govtype")
    // An agreement's row of money or goods (agreementText) at its widest: the most payments
    // an offer takes (999), every period, every product and money, each payment's amount at
    // the widest figure of each form it takes: goods below a million units, money below a
    // million million dollars (a region's stock and treasury in the bundled world stay well
    // under both, and a payment is a share of them).
    std::vector<std::string> agreements;
    // What a debt of goods owes (an agreement whose payer defaulted owes the goods it missed)
    // at its widest: every product below a million units, as an agreement's payment.
    std::vector<std::string> goodsOwed;
    // The technologies' largest figures: the money a project draws (its second cost, and
    // what is done of it once finished) and the research points it takes.
    float technologyMoney = 0.0f;
    float technologyPoints = 0.0f;
    // The texts of the unit details that run past their widget, filled for every unit type of
    // every scenario (unitDetailOverruns).
    std::vector<std::string> unitDetails;
    std::vector<std::string> problems;    // what could not be read
};

// "FILE: PANEL: widget NAME" (a widget with no name by its number), the head of a problem line.
inline std::string widgetPlace(const std::string& file, CHap& p, const Cobjects& w)
{
    const char* label = recordText(w.obName);
    return file + ": " + (p.name() != nullptr ? p.name() : "") + ": widget " +
           (label != nullptr && *label != '\0' ? label : "#" + std::to_string(w.obSysuse));
}

// The popups of a unit's details: POP_UNIT for every unit and design (its pages show a land,
// air, sea or facility type, or a missile's), POP_MIS for a missile.
inline constexpr const char* kUnitDetailPopups[] = {"POP_UNIT", "POP_MIS"};

// The unit details' popups filled for each of the world's unit types as the details of a design
// show it (the panel holds no unit, and its pages show the type), through the game's own rows,
// the pages inside them too: every text shown there is what the player reads, its words (the
// class, branch, movement, kind and specialty, the attributes' names, "Closed" for an attack the
// type does not have) and its figures in the widget's own format; the world's units are filled
// as their details show them too. Each text that runs past its widget is a line "FILE: PANEL:
// widget NAME: ..." naming the first type (or unit's type) that shows it, kept by the widget and
// the text; the screen definitions are released.
inline void unitDetailOverruns(World& world, std::map<std::string, std::string>& out)
{
    ScreenSelection& selection = screenState().selection;
    const UnitType* const picked = selection.pickedUnitType;
    releaseScreenDefs();
    for (const char* popup : kUnitDetailPopups) {
        CHap* panel = loadScreenDefinition(popup);
        if (panel == nullptr || panel->root == nullptr) {
            out.emplace(popup, std::string(popup) + ".HAPX: cannot be read for the unit details' texts");
            continue;
        }
        std::vector<std::pair<const UnitType*, const CUnitList*>> subjects;
        for (size_t id = 1; id < world.unitTypes.size(); ++id)
            subjects.emplace_back(&world.unitTypes[id], nullptr);
        for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
            const CUnitList* u = static_cast<const CUnitList*>(item);
            if (const UnitType* t = unitTypeById(world, u->unitType))
                subjects.emplace_back(t, u);
        }
        // Each page a details box may show (a missile's or another type's) must fit the box.
        walkTree(panel->root, -1, [&](Cobjects* box) {
            if (box->obData != 1750 || box->owner != panel)
                return;
            for (const bool missile : {false, true}) {
                if (!missile && popup != kUnitDetailPopups[0])
                    continue;   // the missile's popup shows a missile's pages only
                const char* pageName = unitDetailPageName(box->obUdef, missile);
                CHap* page = pageName != nullptr ? findScreen(pageName) : nullptr;
                if (page == nullptr)
                    page = pageName != nullptr ? loadScreenDefinition(pageName) : nullptr;
                if (page == nullptr || page->root == nullptr)
                    continue;
                const int32_t pw = page->root->obRect[2] - page->root->obRect[0];
                const int32_t ph = page->root->obRect[3] - page->root->obRect[1];
                const int32_t bw = box->obRect[2] - box->obRect[0], bh = box->obRect[3] - box->obRect[1];
                if (pw > bw || ph > bh) {
                    const std::string place = widgetPlace(std::string(popup) + ".HAPX", *panel, *box);
                    out.emplace(place + pageName, place + " (" + std::to_string(bw) + "x" + std::to_string(bh) +
                                                      ") holds " + pageName + " (" + std::to_string(pw) + "x" +
                                                      std::to_string(ph) + "), which runs out of it");
                }
            }
        });
        for (const auto& subject : subjects) {
            const UnitType& t = *subject.first;
            const auto* unit = subject.second;   // a name of its own: a lambda below reads it
            const char* typeName = recordText(t.name);
            if (typeName == nullptr || *typeName == '\0' || (popup != kUnitDetailPopups[0] && !(t.flags & kTypeMissile)))
                continue;
            selection.pickedUnitType = &t;
            panel->showValue = unit != nullptr ? int32_t(unit->handle) : 0;
            panel->refreshState();
            panel->refreshContent();
            // The shown widgets, those of the pages inside included.
            const std::function<void(Cobjects*)> visit = [&](Cobjects* w) {
                if (w->hidden())
                    return;
                auto* text = dynamic_cast<Cobstring*>(w);
                const char* shown = text != nullptr && w->type == 3 ? textOf(text) : nullptr;
                if (shown != nullptr && w->owner != nullptr)
                    if (const int32_t past = textOverrun(*w, shown); past > 0) {
                        const std::string place = widgetPlace(std::string(w->owner->name()) + ".HAPX", *w->owner, *w);
                        out.emplace(place + shown, place + ": \"" + shown + "\" (" + typeName + (unit != nullptr ? ", a unit" : "") +
                                                       ") runs " + std::to_string(past) + " pixels past its width (" +
                                                       std::to_string(w->obRect[2] - w->obRect[0]) + " pixels)");
                    }
                for (Cobjects* c = w->firstChild; c != nullptr; c = c->next)
                    visit(c);
            };
            visit(panel->root);
        }
    }
    selection.pickedUnitType = picked;
    releaseScreenDefs();
}

// Reads every scenario of the scenario folder into the world for its regions' names, and the
// people table for the persons' names.
inline BundledNames readBundledNames()
{
    BundledNames names;
    std::set<std::string> regions, persons, shortRegions, unitTypes, forces, facilities, bases;
    std::map<std::string, std::string> unitDetails;
    GameOptions options;
    options.setDefaults();
    World& world = theWorld();
    const LoaderTargets saved = gLoaderTargets;
    gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &options, &world};
    // The interface words, which the unit details show too.
    if (failed(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize)))
        names.problems.push_back("Variables.INI: cannot be read for the interface's words");
    for (const std::string& file : plat::listFolder(scenarioFolder(0, 0), "*.Scenario")) {
        const std::string name = file.substr(0, file.size() - std::string(".Scenario").size());
        world.allocateForMap();
        if (failed(loadScenario(world, name.c_str(), 0, true, 0, 0))) {
            names.problems.push_back(std::string(scenarioFolder(0, 0)) + file + ": cannot be read for its names");
            continue;
        }
        names.scenarios.push_back(name);
        world.rebuildRegionIndex();
        unitDetailOverruns(world, unitDetails);
        std::set<int> baseTypes;
        for (const uint8_t kind : {0x1, 0x2, 0x4, 0x8})
            baseTypes.insert(defaultBaseFor(kind));
        for (size_t id = 1; id < world.unitTypes.size(); ++id) {
            const UnitType& t = world.unitTypes[id];
            const char* typeName = recordText(t.name);
            if (typeName == nullptr || *typeName == '\0')
                continue;
            unitTypes.insert(typeName);
            ((t.flags & kTypeFacility) ? facilities : forces).insert(typeName);
            if (baseTypes.count(int(id)) != 0)
                bases.insert(typeName);
        }
        // The region texts, as a game reads them once its scenario is loaded.
        if (failed(openDataFile(".CSV", "LocalText", true)))
            names.problems.push_back("LocalText.CSV: cannot be read for the regions' names");
        for (int r = 1; r <= world.lastRegionIndex(); ++r)
            if (const Region* region = world.region(r); region != nullptr && region->status != 0) {
                regions.insert(region->displayName());
                shortRegions.insert(region->shortName());
            }
    }
    if (failed(openDataFile(".CSV", "PEOPLE")))
        names.problems.push_back("INI\\PEOPLE.CSV: cannot be read for its names");
    for (int i = 0; const uint8_t* person = world.person(i); ++i)
        for (const bool reversed : {false, true})
            if (const char* name = formatPersonName(person, reversed); name != nullptr && *name != '\0')
                persons.insert(name);
    // The interface words: the departments, and the word after one that names its minister.
    for (int d = 0; d < 9; ++d)
        names.ministers.push_back(std::string(LOCALIZED(departments, d)) + " " + LOCALIZED(localwords, 10));
    const auto wordsOf = [](const auto& list, std::vector<std::string>& into) {
        for (const TextHandle& c : list)
            if (const char* text = recordText(c); text != nullptr && *text != '\0')
                into.push_back(text);
    };
    wordsOf(gLocalizedTexts.techstatus, names.researchStates);
    wordsOf(gLocalizedTexts.levelword, names.riskLevels);
    wordsOf(gLocalizedTexts.publicopinion, names.opinions);
    wordsOf(gLocalizedTexts.milclass, names.classes);
    wordsOf(gLocalizedTexts.govtype, names.governments);
    for (int p = 0; p < kProductCount; ++p) {
        const auto add = [](const char* word, std::vector<std::string>& into) {
            if (word != nullptr && *word != '\0')
                into.push_back(word);
        };
        add(LOCALIZED(products, p), names.products);
        add(LOCALIZED(productsl, p), names.productsLong);
        add(LOCALIZED(produnits, p), names.productUnits);
        add(LOCALIZED(produnitss, p), names.productUnitsLong);
    }
    for (uint8_t period = 0; period <= kLoanYearly; ++period)
        for (int product = -1; product < kProductCount; ++product)
            for (const float amount : {999999.0f, 999990000.0f, 999999e6f}) {
                if (product >= 0 && amount > 999999.0f)
                    continue;
                CLoans item;
                item.flags = product >= 0 ? kLoanGoods : 0;
                item.product = uint8_t(std::max(product, 0));
                item.schedule = period;
                item.instalmentsLeft = 999;
                item.transferAmount = amount;
                names.agreements.push_back(agreementText(item));
            }
    for (int product = 0; product < kProductCount; ++product)
        names.goodsOwed.push_back(offerAmountText(999999.0f, product));
    if (failed(openDataFile(".CSV", "NEWSITEMS")))
        names.problems.push_back("INI\\NEWSITEMS.CSV: cannot be read for the mail's subjects");
    for (int id = 1; id < kNewsTemplateSlots; ++id)
        if (const NewsTemplate* t = newsTemplate(id); t != nullptr && recordText(t->subject) != nullptr)
            names.mailSubjects.push_back(recordText(t->subject));
    clearNewsTemplates();
    if (failed(openDataFile(".CSV", "TTR")))
        names.problems.push_back("INI\\TTR.CSV: cannot be read for the technologies' names and figures");
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        if (const char* name = recordText(world.technologies[t].name); name != nullptr && *name != '\0')
            names.technologies.push_back(name);
        names.technologyMoney = std::max(names.technologyMoney, world.technologies[t].values[0]);
        names.technologyPoints = std::max(names.technologyPoints, world.technologies[t].cost);
    }
    names.regions.assign(regions.begin(), regions.end());
    for (const auto& [key, line] : unitDetails)
        names.unitDetails.push_back(line);
    names.persons.assign(persons.begin(), persons.end());
    names.shortRegions.assign(shortRegions.begin(), shortRegions.end());
    names.unitTypes.assign(unitTypes.begin(), unitTypes.end());
    names.forces.assign(forces.begin(), forces.end());
    names.facilities.assign(facilities.begin(), facilities.end());
    names.bases.assign(bases.begin(), bases.end());
    for (const std::string& t : names.unitTypes)
        names.unitNames.push_back(t.substr(0, kUnitNameLength));
    if (names.unitTypes.empty())
        names.problems.push_back("the scenarios hold no unit type's name to measure the unit types' widgets with");
    releaseScenarioTables();
    gLoaderTargets = saved;
    return names;
}

// The widest of the texts in the style's font ("" when there are none).
inline std::string widest(const std::vector<std::string>& texts, uint32_t style)
{
    std::string out;
    int32_t most = -1;
    for (const std::string& t : texts)
        if (const int32_t w = textWidthInStyle(style, t.c_str()); w > most) {
            most = w;
            out = t;
        }
    return out;
}

// The widest capital letter of the style.
inline char widestLetter(uint32_t style)
{
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.emplace_back(1, c);
    return widest(letters, style).front();
}

// The widest name a person may take for a network game (a player slot's name, at most 15
// characters): the widest letter of the style, 15 times.
inline std::string widestPlayerName(uint32_t style) { return std::string(15, widestLetter(style)); }

// The widest name a person may give a saved game: the Save page's field takes 96 bytes and the
// save adds "-QV".
inline std::string widestTypedSaveName(uint32_t style) { return std::string(96, widestLetter(style)) + "-QV"; }

// The widest saved game's name of the bundled data: a network game's save of the widest
// scenario, "MPSAVE-<scenario>-<number>-QV".
inline std::string widestBundledSaveName(uint32_t style, const BundledNames& n)
{
    return "MPSAVE-" + widest(n.scenarios, style) + "-4294967295-QV";
}

// Whether a text widget of this data code shows a saved game's name (the one picked on a load
// page, the game's in the game menu and the network lobby), which a person may have typed
// wider than any box: the game shows it cut in its middle to the widget's width
// (HookCall::setTextWithin), and the widget keeps its text inside its box (kClipText).
inline bool showsSavedGameName(int32_t code) { return code == 1426 || code == 1507 || code == 1544; }

// The widest text a widget of this data code shows in the style: a text widget (list false)
// or a list's rows (list true). Empty for a code that shows no names.
inline std::string widestNameText(int32_t code, bool list, uint32_t style, const BundledNames& n)
{
    const std::string region = widest(n.regions, style), person = widest(n.persons, style);
    if (!list) {
        switch (code) {
        // A player slot: its name; its name (or state) with its region; and with its readiness.
        case 550: return widestPlayerName(style);
        case 1507: return widestBundledSaveName(style, n);   // the saved game picked on a load page
        case 791: return widestPlayerName(style) + " - " + region;
        case 764: return widestPlayerName(style) + "  " + region + "  ready";
        case 102: case 1071: return region;          // the region's name
        case 231: return person;                     // its leader
        case 285: return widest(n.classes, style);   // a unit type's class
        case 941: return widest(n.goodsOwed, style);  // what a loan owes, of goods too
        // A technology's name (a prerequisite's of a technology, of a project or of a unit
        // type), the state of its research, its risk and what the public thinks of it.
        case 209: case 416: case 420: case 488: case 758: case 1758: return widest(n.technologies, style);
        // A research project's name: a technology's or a design's (a unit type's).
        case 214: {
            const std::string technology = widest(n.technologies, style), design = widest(n.unitTypes, style);
            return textWidthInStyle(style, technology.c_str()) > textWidthInStyle(style, design.c_str()) ? technology : design;
        }
        // A unit type's name, a unit's (its type's when it shows that) and the base a type
        // goes on.
        case 33: case 424: case 729: return widest(n.unitTypes, style);
        case 423: case 788: case 795: return widest(n.unitNames, style);
        case 1882: return widest(n.bases, style);
        // A product's words, of a product chosen by a selection or a row (a widget of its
        // own product is measured with that product's word).
        case 372: case 742: case 809: case 875: case 1318: case 1381: return widest(n.products, style);
        case 373: case 1869: return widest(n.productsLong, style);
        case 375: return widest(n.productUnits, style);
        case 208: case 1871: case 1906: return widest(n.productUnitsLong, style);
        // The forces' heading: the interface's words about a region's forces with its name.
        case 168: {
            const char* format = LOCALIZED(localwords, 26);
            char text[256];
            safeFormat(text, sizeof text, format != nullptr && *format != '\0' ? format : "%s", {FormatArg(region.c_str())});
            return text;
        }
        case 421: return widest(n.researchStates, style);
        case 419: return widest(n.riskLevels, style);
        case 1639: return widest(n.opinions, style);
        case 255: case 1076: return widest(n.governments, style);   // a region's government
        // A mail's sender: another region with its leader, or one of our ministers with the
        // post.
        case 1005: {
            const std::string other = region + " (" + person + ")";
            const std::string own = person + " (" + widest(n.ministers, style) + ")";
            return textWidthInStyle(style, other.c_str()) > textWidthInStyle(style, own.c_str()) ? other : own;
        }
        default: return "";
        }
    }
    switch (code) {
    // The regions to lead with their leaders; in a network game a computer's region reads
    // "AI - " before its leader.
    case 1520: return region + " - AI - " + person;
    // The mail: another region's mail is headed by its short name.
    case 159: case 1057: return widest(n.shortRegions, style) + ": " + widest(n.mailSubjects, style);
    case 1676: return region;
    // The unit types by name: the designs and types to build, the facilities to place, the
    // units on the hex under the pointer.
    case 397: case 501: case 502: case 535: return widest(n.forces, style);
    case 195: case 808: case 1607: return widest(n.facilities, style);
    case 24: return widest(n.unitTypes, style);
    // The units by name (their type's for a foreign unit or with the equipment shown).
    case 177: case 566: case 818: case 937: case 976: case 1015: case 1056: case 1094: case 1191: case 1298:
    case 1299: case 1581: case 1608: case 1926: case 1927:
        return widest(n.unitNames, style);
    // What an offer's side may still take: the products, the technologies, the designs (the
    // missile designs too) and the units, a reserve unit marked so.
    case 1095: return widest(n.products, style);
    case 1096: return widest(n.technologies, style);
    case 1097: case 1246: return widest(n.forces, style);
    case 1098: case 1963: return widest(n.unitNames, style) + " (" + LOCALIZED(localwords, 22) + ")";
    // The agreements between two regions: the treaties' names and the money and goods.
    case 307: case 546: case 547: case 1275: return widest(n.agreements, style);
    // The budget's loans: an agreement the region pays is headed by the payee's short name.
    case 940: return widest(n.shortRegions, style) + ": " + widest(n.agreements, style);
    // An offer's side: its money and goods, also as the end of one in force ("End: "), and
    // the technologies, designs and units it hands over.
    case 865: {
        std::vector<std::string> items = n.technologies;
        items.insert(items.end(), n.unitTypes.begin(), n.unitTypes.end());
        for (const std::string& unit : n.unitNames)
            items.push_back(unit + " (" + LOCALIZED(localwords, 22) + ")");
        for (const std::string& a : n.agreements) {
            items.push_back(a);
            items.push_back(std::string(LOCALIZED(localwords, 6)) + a);
        }
        return widest(items, style);
    }
    // The saved games by their files' names: a network game saves as
    // "MPSAVE-<scenario>-<number>-QV".
    case 1523: return widestBundledSaveName(style, n);
    default: return "";
    }
}

// The word a text widget shows that is an entry of an interface word list chosen by the
// widget's own number (its subject selector 0): a product, a choice of the options or of the
// game set-up. Null for a widget of another code.
inline const char* ownNumberWord(const Cobjects& w)
{
    if (w.obUdefxc[1] != 0)
        return nullptr;
    const int32_t n = w.obUdef;
    switch (w.obData) {
    // A product's words: its name, long name and units (809 by the number's last digit).
    case 372: case 875: return LOCALIZED(products, n);
    case 809: return n >= 0 && n < kProductCount ? LOCALIZED(products, n % 10) : nullptr;
    case 373: case 1271: case 1869: return LOCALIZED(productsl, n);
    case 375: return LOCALIZED(produnits, n);
    case 208: case 1871: return LOCALIZED(produnitss, n);
    case 1187: return LOCALIZED(milselect, n);
    case 1303: return LOCALIZED(gamespeed, n + 1);
    case 1457: return LOCALIZED(chatopt, n);
    case 1624: return LOCALIZED(lobopt1231, n);
    case 1632: return LOCALIZED(lobopt120606, n);
    case 1633: return LOCALIZED(lobopt120035, n);
    case 1634: return LOCALIZED(lobopt1206, n);
    case 1642: return LOCALIZED(lobopt1249, n);
    case 1794: return LOCALIZED(satres, n);
    case 1805: case 1808: return LOCALIZED(colordepth, n);
    case 1811: return LOCALIZED(ordlosstol, n + 2);
    // The standing orders' level buttons: level N is entry N + 1 of the setting's names.
    case 1060: return LOCALIZED(ordspeed, n + 1);
    case 1065: return LOCALIZED(ordroute, n + 1);
    case 1483: return LOCALIZED(ordinitiative, n + 1);
    case 1054: case 1493: return LOCALIZED(ordcontact, n + 1);
    case 1495: return LOCALIZED(ordlosstol, n + 1);
    case 1825: return LOCALIZED(lobopt1825, n);
    default: return nullptr;
    }
}

// Every widget of the bundled screens that shows a name the widest name does not fit, or a
// word of its own number (ownNumberWord) that does not fit it, as "FILE: PANEL: widget NAME:
// ..." lines. Loads every screen file in turn.
inline std::vector<std::string> nameOverruns(const BundledNames& names)
{
    std::vector<std::string> out = names.problems;
    forEachScreenFileWidget("HAPSQV\\", [&](const std::string& file, CHap& p, Cobjects& w) {
        if (w.obData == 0 || w.hidden())
            return;
        const auto* list = dynamic_cast<const Coblistbox*>(&w);
        const bool text = w.type == 3 && dynamic_cast<const Cobstring*>(&w) != nullptr;
        if (list == nullptr && !text)
            return;
        if (const char* word = list == nullptr ? ownNumberWord(w) : nullptr; word != nullptr) {
            if (const int32_t past = textOverrun(w, word); past > 0) {
                out.push_back(widgetPlace(file, p, w) + ": its word \"" + word + "\" runs " + std::to_string(past) +
                              " pixels past its right edge");
            }
            return;
        }
        const uint32_t style = list != nullptr ? uint32_t(list->u.list.defaultstyle) : w.obStyle;
        const std::string shown = widestNameText(w.obData, list != nullptr, style, names);
        const int32_t width = textWidthInStyle(style, shown.c_str());
        if (shown.empty() || width < 0)
            return;
        // A list's rows are centred in the row area, which gives up the scroll bar's width
        // once the rows overflow: a row fits beside the bar.
        int32_t room = w.obRect[2] - w.obRect[0];
        if (list != nullptr && list->scrollBar != nullptr)
            room -= list->scrollBar->obRect[2] - list->scrollBar->obRect[0];
        if (width <= room)
            return;
        out.push_back(widgetPlace(file, p, w) + (list != nullptr ? ": its rows' name \"" : ": its name \"") + shown +
                      "\" runs " +
                      std::to_string(width - room) + " pixels past its room (" + std::to_string(room) + " pixels)");
    });
    return out;
}

// Every text widget showing a saved game's name (showsSavedGameName) that would draw the widest
// name a person may give one (widestTypedSaveName) past its box: one that does not keep its
// text inside (kClipText), as "FILE: PANEL: widget NAME: ..." lines.
inline std::vector<std::string> typedNameOverruns()
{
    std::vector<std::string> out;
    forEachScreenFileWidget("HAPSQV\\", [&](const std::string& file, CHap& p, Cobjects& w) {
        if (!showsSavedGameName(w.obData) || w.type != 3 || w.hidden() || (w.obFlags & wflag::kClipText))
            return;
        const std::string typed = widestTypedSaveName(w.obStyle);
        if (const int32_t past = textOverrun(w, typed.c_str()); past > 0)
            out.push_back(widgetPlace(file, p, w) + ": a saved game's name as wide as a person may type (\"" + typed +
                          "\") runs " + std::to_string(past) + " pixels past it: it must keep its text inside (flag 0x4000)");
    });
    return out;
}

// The largest figure a text widget of this data code shows in the bundled data: a technology's
// money (its second cost, and what is done of a finished project) or research points (a
// design project's figures come from the world market's strengths, and are left out), or a
// region's approval. Below 0 for a code of no such figure.
inline float widestFigure(int32_t code, const BundledNames& n)
{
    switch (code) {
    case 459: case 483: return n.technologyMoney;
    case 418: case 484: return n.technologyPoints;
    // The approvals: the civil one tops out at the whole ("100.0 %"), the military one
    // passes it when the forces are paid above the standard.
    case 233: case 235: return 1.0f;
    default: return -1.0f;
    }
}

// Every text widget whose widest figure (widestFigure), written in the widget's own format,
// runs past it: a figure wider than its field runs over its neighbour (a right-justified one
// over the field to its left), as "FILE: PANEL: widget NAME: ..." lines.
inline std::vector<std::string> figureOverruns(const BundledNames& names)
{
    std::vector<std::string> out;
    forEachScreenFileWidget("HAPSQV\\", [&](const std::string& file, CHap& p, Cobjects& w) {
        const float figure = widestFigure(w.obData, names);
        if (figure < 0.0f || w.type != 3 || dynamic_cast<Cobstring*>(&w) == nullptr)
            return;
        writeWidgetValue(kNoInteger, figure, nullptr, false, w);
        const char* shown = textOf(static_cast<Cobstring*>(&w));
        if (shown == nullptr)
            return;
        if (const int32_t past = textOverrun(w, shown); past > 0) {
            out.push_back(widgetPlace(file, p, w) + ": its widest figure \"" + shown + "\" runs " + std::to_string(past) +
                          " pixels past its width (" + std::to_string(w.obRect[2] - w.obRect[0]) + " pixels)");
        }
    });
    return out;
}

} // namespace screen_names
