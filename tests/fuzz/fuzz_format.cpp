// The safe template filler: any bytes as a template, filled with one argument of each kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    char out[512];
    const size_t length = safeFormat(out, sizeof out, pattern.c_str(), {"text", -7, 42u, 2.5, 'c'});
    if (length >= sizeof out || std::strlen(out) != length) __builtin_trap();
    char tiny[4];
    safeFormat(tiny, sizeof tiny, pattern.c_str(), {});
    return 0;
}
