// The program's version text.
#include "core/version.h"

const char* versionText() { return "6.5.2"; }
