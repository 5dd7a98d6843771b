// The program's version text.
#include "world/version.h"

const char* versionText() { return "6.5.2"; }
