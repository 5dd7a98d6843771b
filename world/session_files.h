// Saving the running session under a name.
#pragma once
#include "platform/types.h"

// Saves the session under the name (the edition suffix is appended); E_FAIL when it
// could not be written.
HRESULT saveSessionAs(const char* name);
