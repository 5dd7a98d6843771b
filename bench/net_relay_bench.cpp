// Commands relayed on loopback: one peer sends 64-byte command messages to every player of
// a three-player session; the host relays them to the third. Counts what arrives.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/peer_transport.h"

namespace {

void BM_CommandsRelayedToTwoPeers(benchmark::State& state)
{
    std::atomic<int64_t> atHost{0}, atOther{0};
    plat::PeerEvents hostEvents, otherEvents, senderEvents;
    hostEvents.received = [&](uint32_t, const uint8_t*, size_t) { ++atHost; };
    otherEvents.received = [&](uint32_t, const uint8_t*, size_t) { ++atOther; };
    plat::PeerTransport host(hostEvents), sender(senderEvents), other(otherEvents);
    const uint16_t port = uint16_t(45000 + getpid() % 5000);
    if (failed(host.host(port, "bench", "H", 16, "")) ||
        failed(sender.connect("127.0.0.1", port, "S", "", 2000)) ||
        failed(other.connect("127.0.0.1", port, "O", "", 2000))) {
        state.SkipWithError("no loopback session");
        return;
    }
    uint8_t command[64] = {0x01, 0x00, 0x02, 0x00, 64};
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) sender.send(plat::kNoPeerPlayer, command, sizeof command, false);
        sent += 1000;
        while (atHost < sent || atOther < sent) std::this_thread::yield();
    }
    state.SetItemsProcessed(sent);
    state.counters["commands_per_s"] = benchmark::Counter(double(sent), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandsRelayedToTwoPeers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
