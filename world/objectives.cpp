// The local player's objective markers.
#include "world/objectives.h"

ObjectiveList& objectiveList()
{
    static ObjectiveList list;
    return list;
}
