// The map's rows of the screen hook tables: the minimap holder's owner draw (code 98).
#pragma once

void registerMapHooks();
