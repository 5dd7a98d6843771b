// The forces file: the current units written as OOF rows, and the record iterator the
// section writer uses for OOB and OOF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/schema.h"
#include "platform/types.h"

class World;

constexpr size_t kForcePlaceNameMax = 47;   // characters of a hex's name in a row

// Phase 1 puts the next unit's row image in the context: units in list order, not removed,
// with a type, not under construction, and for OOF standing on the map (E_FAIL when none
// is left); phase 2 lets go of what phase 1 made for the row.
HRESULT iterateForceRecords(SectionContext& ctx, int phase);

// The name of the hex a unit stands on (x wrapped into the map), cut to 47 characters;
// empty when the hex has no name.
std::string forcePlaceName(World& world, uint32_t position);

// Writes MAPS\<name>.OOF (name: a plain file name, or BACKUPS\ and one) through a
// temporary file; `written`, when given, takes the count of its rows. E_FAIL when it cannot
// be written.
HRESULT writeForcesFile(const char* name, size_t* written = nullptr);
// Reads MAPS\<name>.OOF (named as above) into the world as a scenario that includes it does:
// a unit a row, owned as its section's header says. The file holds its section and nothing
// else (no include is followed). `read`, when given, takes the count of units made. E_FAIL
// when there is no such file or the name is refused; the world is then left as it was.
HRESULT readForcesFile(World& world, const char* name, size_t* read = nullptr);
