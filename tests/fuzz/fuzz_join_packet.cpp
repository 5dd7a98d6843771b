// The join packet a client sends first: any bytes read as one. A packet that is read gives a
// printable name of at most 15 characters and the password it carries.
#include <cstddef>
#include <cstdint>

#include "platform/peer_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::JoinPacket join;
    if (!plat::readJoinPacket(data, size, join)) return 0;
    if (join.name.empty() || join.name.size() > 15 || join.password.size() > size) __builtin_trap();
    for (const char c : join.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    return 0;
}
