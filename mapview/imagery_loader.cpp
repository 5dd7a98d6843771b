// The background imagery loader.
#include "mapview/imagery_loader.h"

uint32_t imageryLoaderThreadProc(plat::Event& quit) {
    // No tile is ever asked for until the map view draws.
    quit.wait();
    return 0;
}
