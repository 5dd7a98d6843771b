// The benchmark programs start like the game: the subsystems are wired before any run.
#include <benchmark/benchmark.h>

#include "game/wiring.h"

int main(int argc, char** argv)
{
    wireSubsystems();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
