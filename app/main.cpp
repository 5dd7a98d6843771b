// The dunmark executable: start-up, the main loop and shutdown.
#include <cstdio>

#include "core/version.h"

int main(int argc, char** argv) {
    std::printf("Dunmark %s\n", versionText());
    return 0;
}
