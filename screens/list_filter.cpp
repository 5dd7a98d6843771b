// The screens' current list choices.
#include "screens/list_filter.h"

ListFilterState& listFilterState()
{
    static ListFilterState state;
    return state;
}
