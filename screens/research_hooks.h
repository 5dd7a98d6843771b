// The research department's rows: the project queue, the technology lists and the details of
// a technology, and the buttons that queue, hold, resume and cancel research.
#pragma once
#include <cstdint>
#include <vector>

class World;
class CResearchList;
struct UnitType;

// A research item as the research screens see a subject number: a project id (its region
// in the top byte) names that project's item; a smaller number is a technology index.
struct ResearchSubject {
    int item = 0;
    int kind = 0;                       // 1 technology, 2 unit design, 0 none
    const CResearchList* project = nullptr;
};
ResearchSubject researchSubject(World& world, int32_t n);

// The research state of an item for the local region: 0 nothing to show, 1 queued, 2 being
// researched, 3 on hold, 4 known or available, 5 no project spending, 6 a prerequisite
// technology is unknown. `project` is the item's entry in the queue, when there is one.
int researchStateCode(World& world, const CResearchList* project, int item, int kind);

// Technology list kinds (also the list's filter mask): 1 known, 2 open to research, 4 needed
// by the chosen technology, 8 needed by the chosen unit type, 0x10 resting on the chosen
// technology. 0 means the technology is not listed in any view.
uint32_t technologyKinds(const World& world, int region, int technology, uint32_t mask, int chosenTechnology,
                         const UnitType* chosenType);
// The screens' category of a technology (0..6, the techcategory words).
int technologyCategory(const World& world, int technology);

// One row of the technology list: a header (technology 0) or an entry of its group.
struct TechnologyRow {
    int group = 0;                      // the category (0..6); header rows carry category + 1
    int technology = 0;                 // 0 for a header row
    bool operator==(const TechnologyRow&) const = default;
};
// The technology list's rows: group 0's entries first without a header, then, when grouped,
// a header for each category 1..6 with the entries of the open group (1-based, category + 1)
// only; ungrouped, every entry. Entries are ordered by sort column 0 name, 1 level (highest
// first), else the number (highest first); equal keys keep the table order.
std::vector<TechnologyRow> technologyListRows(const World& world, int region, uint32_t mask, int sortColumn,
                                              bool grouped, int openGroup, int chosenTechnology,
                                              const UnitType* chosenType);

// Research of technology t for the local region as the research button asks for it: the
// missing prerequisites are queued first (each with its own), then t itself is queued, or
// revived when the queue already holds it. A technology the region knows is left alone.
void researchTechnology(World& world, int technology);

// The technology chosen in the technology lists (0 for none).
int32_t chosenTechnology();
// Forgets the chosen technology: it belongs to the game that ended.
void forgetChosenTechnology();
