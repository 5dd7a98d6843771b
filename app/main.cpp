// The dunmark executable: start-up, the main loop and shutdown.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/command_line.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/settings.h"

int main(int argc, char** argv) {
    // The game runs from its install folder: every game path is resolved under it.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    plat::setGameFolder(ec ? std::filesystem::path(".") : folder);
    plat::forceFloatMode();

    plat::SettingsStore store(kSettingsKey);
    const bool keyExists = std::filesystem::exists(store.file(), ec);
    if (keyExists && !store.load()) debugTrace("Settings file %s has damaged lines; they were skipped\n", store.file().c_str());
    loadRegistrySettings(keyExists ? &store : nullptr, gRegistrySettings, gNetworkSettings);

    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    LaunchOptions launch;
    std::string error;
    if (!parseCommandLine(args, gNetworkSettings, launch, error)) {
        std::fprintf(stderr, "dunmark: %s\n%s", error.c_str(), commandLineUsage());
        return 2;
    }

    debugTrace("Settings read (%s), network mode %u, map editor %u\n", keyExists ? "stored" : "defaults",
               launch.networkMode, launch.mapEditor ? 1u : 0u);
    std::printf("Dunmark %s: settings read, nothing more to run yet\n", versionText());

    saveRegistrySettings(store, gRegistrySettings, gNetworkSettings);
    if (!store.save()) debugTrace("Settings could not be written to %s\n", store.file().c_str());
    return 0;
}
