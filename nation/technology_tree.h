// Research items (a technology or a unit design) and what research asks of the tree.
#pragma once
#include <cstdint>

class World;
class CResearchList;

constexpr int kResearchTechnology = 1;
constexpr int kResearchDesign = 2;

// A technology (kind 1) or unit design (kind 2) by its table index; other kinds are no item.
struct ResearchItem {
    int32_t index = 0;
    int kind = 0;

    // The technology's or the design's name; "" for other kinds or an empty name.
    static const char* name(const World& world, const ResearchItem& item);
    // Prerequisite technology link 0 or 1; 0 for other kinds or an index past the table.
    static int prerequisite(const World& world, const ResearchItem& item, int link);
    // The item's daily research figure that the research pass sums.
    static float progress(World& world, const ResearchItem& item);
    // The cost figure of the item: a technology's cost, a design's cost from its strength.
    static float costText(World& world, const ResearchItem& item);
    // Value n + 2 (n = 0..2) of a technology; 0 for anything else.
    static float value(const World& world, const ResearchItem& item, int n);
    // Whether the region may research it now: its prerequisites are known.
    static bool isAvailable(const World& world, const ResearchItem& item, int region);
    // A finished project: nothing left to pay, both flag words exactly "done", and the
    // region knows the item (its prerequisites are not touched).
    static void markDone(World& world, CResearchList& project, int region);
};

// Whether a region knows a unit design.
bool knowsDesign(const World& world, int design, int region);
// 1 when the region knows every prerequisite of the technology, followed through both links
// to the roots; 0 at the first real prerequisite it does not know. With followFlag a
// prerequisite whose flag word has bit 0 is not tested itself, only its own prerequisites.
// Each technology is visited once, so a loop in the data ends the walk.
int prerequisitesResearched(const World& world, int region, int technology, bool followFlag);
// The class strength of a unit design (1.0 for the structure-like designs).
float designClassStrength(World& world, int design);
