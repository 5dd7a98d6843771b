// Screen files: any bytes as HAPSQV\FUZZ.HAPX loaded as the screen FUZZ (no drawing device),
// then every panel and widget the reader made released again.
#include <cstddef>
#include <cstdint>

#include "display/panel.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("HAPSQV/FUZZ.HAPX", data, size);
    loadScreenDefinition("FUZZ");
    releasePanels();
    return 0;
}
