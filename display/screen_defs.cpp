// The definition registry: panels and widgets read from screen files, kept until the
// toolkit turns them into screens.
#include "display/screen_defs.h"
#include "world/dataload.h"

#include <deque>
#include <memory>

namespace {

std::deque<std::unique_ptr<ScreenDef>>& screens()
{
    static std::deque<std::unique_ptr<ScreenDef>> list;
    return list;
}

std::deque<std::unique_ptr<WidgetDef>>& widgets()
{
    static std::deque<std::unique_ptr<WidgetDef>> list;
    return list;
}

void freeWidgetTexts(WidgetDef& w)
{
    for (TextHandle* h : {&w.obName, &w.obUdefxp, &w.toolTip, &w.toolTipSel, &w.toolTipGrid, &w.hapname})
        freeRecordText(*h);
    if (w.type == 3 || w.type == 17) {
        freeRecordText(w.u.text.teText);
        freeRecordText(w.u.text.teTextSel);
        freeRecordText(w.u.text.teTmplt);
    } else if (w.type == 19) {
        freeRecordText(w.u.list.headerhap);
    }
}

} // namespace

ScreenDef* createScreenDef()
{
    screens().push_front(std::make_unique<ScreenDef>());
    return screens().front().get();
}

WidgetDef* createWidget(int type)
{
    if (type < 0 || type >= kWidgetTypeCount)
        return nullptr;
    widgets().push_back(std::make_unique<WidgetDef>());
    WidgetDef* w = widgets().back().get();
    w->type = static_cast<uint16_t>(type);
    return w;
}

void resolveScreenLinks(ScreenDef&) {}
void resolveWidgetLinks(WidgetDef&) {}

const char* screenReferenceName(TextHandle reference)
{
    return recordText(reference);
}

size_t screenDefCount() { return screens().size(); }
ScreenDef* screenDefAt(size_t i) { return i < screens().size() ? screens()[i].get() : nullptr; }
size_t widgetDefCount() { return widgets().size(); }
WidgetDef* widgetDefAt(size_t i) { return i < widgets().size() ? widgets()[i].get() : nullptr; }

void releaseScreenDefs()
{
    for (auto& s : screens()) {
        for (TextHandle* h : {&s->hapname, &s->defaultparhap, &s->defaultparob, &s->buildnotes})
            freeRecordText(*h);
    }
    for (auto& w : widgets())
        freeWidgetTexts(*w);
    screens().clear();
    widgets().clear();
}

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
