// The network lobby's rows: players, regions, ready flags, chat and the start.
#pragma once

void registerLobbyHooks();
