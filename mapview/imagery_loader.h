// The background imagery loader: loads the satellite tiles the map view asks for while a
// session runs.
#pragma once
#include <cstdint>

#include "platform/threads.h"

// Waits for work until the quit event is set; returns 0.
uint32_t imageryLoaderThreadProc(plat::Event& quit);
