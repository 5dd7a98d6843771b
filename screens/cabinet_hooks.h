// The cabinet's rows: the minister of the post of the department shown and the post's
// priorities, and the portraits of the persons.
#pragma once
#include <vector>

class Texture;
struct Region;

// The portrait of person n ("Graphics\People\pic<n>.png"), loaded on first use and kept;
// later calls make its device picture again when it was lost. None outside the table.
Texture* loadPortraitTexture(int person);

// The priorities (1..31) of a post (0..5) as the cabinet list shows them: those the region
// has chosen first, then the others, each in number order. Priorities without a mask or a
// name are left out.
std::vector<int> cabinetListOrder(const Region& region, int post);

// Set once the cabinet has been shown in the game screen.
bool& cabinetScreenShown();
