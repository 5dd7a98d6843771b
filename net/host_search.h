// The hosts the host search found, kept under their own lock.
#pragma once
#include <cstdint>
#include <vector>

#include "net/net_stage.h"
#include "platform/threads.h"

struct HostSearch {
    plat::CriticalSection lock;
    std::vector<HostEntry> hosts;
    uint32_t timeoutMs = 3000;     // a host silent for longer counts as gone
};

extern HostSearch gHostSearch;
