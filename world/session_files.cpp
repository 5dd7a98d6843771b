// Session saves (filled in with the saved-game writer's session control).
#include "world/session_files.h"

HRESULT saveSessionAs(const char* name)
{
    return E_FAIL;
}
