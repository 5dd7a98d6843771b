// Laying link improvements (roads, railways) hex by hex along a line of waypoints drawn on
// the map: the walk from one waypoint to the next, and the links it asks for.
#pragma once
#include <cstdint>

class World;

// The improvement types laid as links between hexes (the improvement worker takes these two).
inline bool isLinkImprovementType(int32_t type) { return type == 21903 || type == 21904; }

// The first end of a link being laid: the waypoint line starts at the hex and its end follows
// the hover hex; the legs are drawn in the link kind's cells (0 road, 1 railway).
void startWaypointLine(uint32_t startHex, int32_t linkKind);

// Lays an improvement (21903 or 21904) along the map orders' waypoint line: each step from a
// hex to the next links both ways (the first hex toward the second, the second back). With
// the line following the cursor, the cursor hex is its end (nothing happens without one). In
// a running game each link is a command (sent to the peers, run at its minute); otherwise
// (the map editor) the improvement is laid on both copies of both hexes at once, complete and
// localOnly passed to the improvement worker. A step that would leave the map ends its leg.
// Returns the number of steps laid.
int traceWaypointHexes(int32_t improvementType, bool complete, bool localOnly);
