// The offer text reader: any bytes as an offer's text (byte 0: read as an offer received or
// as an answer). An offer that is read writes a text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nation/offers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::gameFolder();
    static const auto world = fuzz::smallWorld();
    const std::string input = fuzz::text(data + 1, size - 1);
    DipOffer offer;
    if (!DipOffer::parseText(*world, input.c_str(), offer, (data[0] & 1) != 0)) return 0;
    const std::string written = offer.writeText();
    DipOffer again;
    if (!DipOffer::parseText(*world, written.c_str(), again, false) || written != again.writeText())
        __builtin_trap();
    return 0;
}
