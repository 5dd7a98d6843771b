// The mail list's items: the local player's news and e-mail that the list shows.
#pragma once
#include <cstdint>
#include <vector>

class World;
class CNewsList;

// The kinds of an item for the mail list's filter: e-mail 4 without a sender, 1 from a region
// a person leads, 2 from a computer player, + 8 from the region filter; news 0x20, + 0x10
// when one of its region arguments is the region filter.
uint32_t mailKinds(const World& world, const CNewsList& item, int regionFilter);
// The local player's items, newest first, whose kinds share a bit with the filter mask
// (0: every kind), without those whose kind the player dismissed.
std::vector<CNewsList*> mailListItems(World& world, uint32_t filterMask, int regionFilter);
