// The command line: any bytes split at NUL bytes into the program's arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    NetworkSettings network;
    LaunchOptions launch;
    std::string error;
    if (!parseCommandLine(args, network, launch, error) && error.empty()) __builtin_trap();   // a refusal says why
    return 0;
}
