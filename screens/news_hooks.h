// The mail list's items: the local player's news and e-mail that the list shows.
#pragma once
#include <cstdint>
#include <vector>

class World;
class CNewsList;

// The local player's items of the kinds in kindMask (item flag bits), newest first, without
// those whose kind the player dismissed.
std::vector<CNewsList*> mailListItems(World& world, uint32_t kindMask);
