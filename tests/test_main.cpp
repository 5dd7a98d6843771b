// The test programs start like the game: the subsystems are wired before any test runs.
#include <gtest/gtest.h>

#include "game/wiring.h"

int main(int argc, char** argv)
{
    wireSubsystems();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
