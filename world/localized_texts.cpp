// The localized text record and its safe accessor.
#include "world/localized_texts.h"

LocalizedTexts gLocalizedTexts{};

const char* localizedText(const TextHandle* list, int entries, int i)
{
    if (list == nullptr || i < 0 || i >= entries)
        return "";
    const char* text = recordText(list[i]);
    return text != nullptr ? text : "";
}
