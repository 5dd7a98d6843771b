// Message pumps for long work on the user-interface thread, and the whole-file read and
// buffer-list write helpers the data files, maps, saved games and the log rest on.
#include "core/files.h"

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"

int pumpMessagesFor(AppWindow& app, uint32_t ms) {
    if (ms == 0) return 0;
    const uint32_t start = plat::tickCount();
    for (;;) {
        plat::Message msg;
        if (plat::peekMessage(msg, false)) {
            // A quit stays queued for the main loop, which ends the program on it.
            if (msg.message == plat::WM_QUIT) return 0;
            if (plat::peekMessage(msg, true)) {
                plat::dispatchMessage(msg);
                if (app.skipFlag != 0) return 1;
            }
        }
        plat::sleepMs(0);
        // Elapsed time, not an end tick, so that a wrap of the tick count cannot end the wait early.
        if (plat::tickCount() - start >= ms) return 0;
    }
}

void drainPendingMessages() {
    plat::Message msg;
    while (plat::peekMessage(msg, false)) {
        if (msg.message == plat::WM_QUIT) return;   // left for the main loop
        if (!plat::peekMessage(msg, true)) return;
        plat::dispatchMessage(msg);
    }
}

std::unique_ptr<uint8_t[]> readWholeFile(const char* path, uint32_t& bytesRead) {
    bytesRead = 0;
    if (path == nullptr) return nullptr;
    // The size limit is checked before anything is read or allocated.
    std::optional<std::vector<uint8_t>> data = plat::readFile(path, kMaxWholeFile);
    if (!data || data->empty()) return nullptr;
    auto buffer = std::make_unique<uint8_t[]>(data->size());
    std::memcpy(buffer.get(), data->data(), data->size());
    bytesRead = static_cast<uint32_t>(data->size());
    return buffer;
}

HRESULT writeBuffersToNewFile(const char* path, std::initializer_list<plat::ConstBuffer> buffers) {
    if (path == nullptr) return E_FAIL;
    std::vector<plat::ConstBuffer> list;
    list.reserve(buffers.size());
    for (const plat::ConstBuffer& b : buffers)
        if (b.data != nullptr) list.push_back(b);
    return plat::writeFileReplacing(path, list.data(), list.size()) ? S_OK : E_FAIL;
}

HRESULT writeBuffers(plat::WriteFile& file, std::initializer_list<plat::ConstBuffer> buffers) {
    if (!file.isOpen()) return E_FAIL;
    for (const plat::ConstBuffer& b : buffers) {
        if (b.data == nullptr) continue;
        if (!file.write(b.data, b.size)) return E_FAIL;
    }
    return S_OK;
}

plat::WriteFile openFileForWrite(const char* path, bool append) {
    plat::WriteFile file;
    if (path != nullptr) file.open(path, append);
    return file;
}
