// The map's rows of the screen hook tables (the minimap holder's owner draw, code 98) and the
// map view's placement test.
#pragma once

void registerMapHooks();
