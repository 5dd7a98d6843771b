// The forces file: the current units written as OOF rows, and the record iterator the
// section writer uses for OOB and OOF.
#pragma once
#include "core/schema.h"
#include "platform/types.h"

// Phase 1 puts the next unit's stored image in the context (E_FAIL when there is none);
// phase 2 restores what phase 1 changed in the unit.
HRESULT iterateForceRecords(SectionContext& ctx, int phase);
