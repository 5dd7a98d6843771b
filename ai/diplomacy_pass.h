// The computer player's diplomacy pass (planAiDiplomacy, ai_passes.h) and how it reads the
// kind of a mail item.
#pragma once
#include <cstdint>

struct NewsTemplate;

// Category byte k (0..2) of a news template: 20 and 12 in the first two mark an offer, 35 in
// the third a treaty proposal, 36 in the second a treaty-and-loans notice.
uint8_t aiMailCategory(const NewsTemplate& t, int k);
