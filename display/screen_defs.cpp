// Screen and widget records of the screen files: the reader makes panels and widgets and links them.
#include "display/screen_defs.h"

#include "display/panel.h"
#include "display/widget.h"
#include "world/dataload.h"

ScreenDef* createScreenDef()
{
    auto* panel = new CHap;
    registerPanel(panel);
    return panel;
}

void resolveScreenLinks(ScreenDef& screen) { static_cast<CHap&>(screen).resolveDefaultParent(); }
void resolveWidgetLinks(WidgetDef& widget) { widgetOf(&widget)->resolve(); }

const char* screenReferenceName(TextHandle reference)
{
    return recordText(reference);
}

size_t screenDefCount()
{
    size_t n = 0;
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        ++n;
    return n;
}

ScreenDef* screenDefAt(size_t i)
{
    CHap* p = firstPanel();
    while (p != nullptr && i-- > 0)
        p = p->nextPanel;
    return p;
}

size_t widgetDefCount() { return readWidgetCount(); }
WidgetDef* widgetDefAt(size_t i) { return readWidgetAt(i); }
void releaseScreenDefs() { releasePanels(); }

void translateWidgetTexts(WidgetDef& widget)
{
    if (widget.obFlags & 0x80000000u)
        return;
    translateText(widget.toolTip, 0);
    translateText(widget.toolTipSel, 0);
    translateText(widget.toolTipGrid, 0);
    if (widget.type != 3)
        return;
    const uint32_t limit = widget.u.text.teLen > 0 ? uint32_t(widget.u.text.teLen) : 0;
    widget.u.text.teLen = int32_t(translateText(widget.u.text.teText, limit));
    translateText(widget.u.text.teTextSel, uint32_t(widget.u.text.teLen));
}
