// The CRC-32 through zlib's own.
#include "core/checksum.h"

#include <zlib.h>

uint32_t crc32Of(const uint8_t* data, size_t size)
{
    return uint32_t(crc32_z(crc32_z(0, nullptr, 0), data, size));
}
