// Commands relayed on loopback: one peer sends 64-byte command messages to every player of
// a three-player session; the host relays them to the third. Counts what arrives, and the
// processor time the sending thread spends in its sends (send_cpu_ms, per 1,000 messages).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <enet/enet.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/peer_transport.h"

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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
    double sendingMs = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        for (int i = 0; i < 1000; ++i) sender.send(plat::kNoPeerPlayer, command, sizeof command, false);
        sendingMs += threadCpuMs() - before;
        sent += 1000;
        while (atHost < sent || atOther < sent) std::this_thread::yield();
    }
    state.SetItemsProcessed(sent);
    state.counters["commands_per_s"] = benchmark::Counter(double(sent), benchmark::Counter::kIsRate);
    state.counters["send_cpu_ms"] = sendingMs * 1000 / double(std::max<int64_t>(sent, 1));
}
BENCHMARK(BM_CommandsRelayedToTwoPeers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A joiner that introduces itself and then reads only every 50 ms, so that what is sent to
// it leaves a window at a time.
class SlowJoiner {
public:
    explicit SlowJoiner(uint16_t port)
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        if (host_ == nullptr) return;
        if (ENetPeer* peer = enet_host_connect(host_, &address, 2, plat::kPeerProtocol))
            enet_peer_timeout(peer, 0, 60000, 60000);
        thread_ = std::thread([this] {
            while (!stop_) {
                ENetEvent e;
                while (enet_host_service(host_, &e, 0) > 0) {
                    if (e.type == ENET_EVENT_TYPE_CONNECT) {
                        std::vector<uint8_t> hello{'H', plat::kPeerProtocol};
                        hello.resize(2 + 16);
                        std::memcpy(hello.data() + 2, "Slow", 4);
                        hello.insert(hello.end(), {0, 0});
                        enet_peer_send(e.peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                        enet_packet_destroy(e.packet);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~SlowJoiner()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (host_ != nullptr) enet_host_destroy(host_);
    }

private:
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The host's close with megabytes (the first argument) queued to a joiner that reads slowly,
// closed at once after the sends or, with the second argument 1, once the network thread has
// had 300 ms to take the queue in hand.
void BM_CloseWithQueued(benchmark::State& state)
{
    const std::vector<uint8_t> message(plat::kMaxPeerMessage, 0x5A);
    const uint16_t port = uint16_t(45000 + getpid() % 5000);
    for (auto _ : state) {
        plat::PeerTransport host({});
        if (failed(host.host(port, "bench", "H", 16, ""))) {
            state.SkipWithError("no loopback session");
            return;
        }
        SlowJoiner slow(port);
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (host.playerCount() < 2 && std::chrono::steady_clock::now() < give)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (host.playerCount() < 2) {
            state.SkipWithError("the joiner did not join");
            return;
        }
        for (int64_t i = 0; i < state.range(0); ++i)
            host.send(plat::kNoPeerPlayer, message.data(), message.size(), false);
        if (state.range(1) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        host.close();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_CloseWithQueued)
    ->ArgsProduct({{8, 16, 32, 64}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
