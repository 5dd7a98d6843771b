// List widgets, scroll bars and sliders.
#include "display/widget_list.h"

#define DUNMARK_CLONE(T)            \
    Cobjects* T::clone() const      \
    {                               \
        auto* c = new T;            \
        copyInto(*c);               \
        return c;                   \
    }
DUNMARK_CLONE(Coblistbox)
DUNMARK_CLONE(Cobwordlist)
DUNMARK_CLONE(Cobscrollbar)
DUNMARK_CLONE(Cobslidebar)
