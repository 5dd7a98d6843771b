// The settings file: any bytes as the stored settings, read into the program's settings.
#include <cstddef>
#include <cstdint>

#include "world/settings.h"
#include "fuzz_support.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("settings.txt", data, size);
    plat::SettingsStore store("Software\\Fuzz", fuzz::gameFolder() / "settings.txt");
    store.load();
    RegistrySettings settings;
    NetworkSettings network;
    loadRegistrySettings(&store, settings, network);
    return 0;
}
