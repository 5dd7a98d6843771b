// The CRC-32 of a run of bytes (the polynomial of zip files and PNG pictures): one flipped
// bit, or a burst of up to 32, always changes it.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t crc32Of(const uint8_t* data, size_t size);
