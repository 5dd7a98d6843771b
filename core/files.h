// Message pumps that keep the window alive during long work, and the file helpers the
// text databases, map and saved-game files and the session log rest on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/app_window.h"
#include "platform/files.h"
#include "platform/types.h"

// Dispatches messages for ms milliseconds; 1 as soon as the skip flag is seen, else 0.
int pumpMessagesFor(AppWindow& app, uint32_t ms);
// Dispatches every message that is waiting (stops at WM_QUIT).
void drainPendingMessages();

constexpr uint64_t kMaxWholeFile = 268435456;   // 256 MB

// The whole file in a buffer of exactly its size, or null for a missing, empty or
// over-256-MB file.
std::unique_ptr<uint8_t[]> readWholeFile(const char* path, uint32_t& bytesRead);

// Writes the (pointer, length) pairs in order into a new file that replaces the old one
// only once it is whole; a null pointer is skipped. E_FAIL when the file cannot be made
// or a write falls short (the old file is then kept).
HRESULT writeBuffersToNewFile(const char* path, std::initializer_list<plat::ConstBuffer> buffers);
// Writes the pairs to an open file; E_FAIL for a closed file or a short write.
HRESULT writeBuffers(plat::WriteFile& file, std::initializer_list<plat::ConstBuffer> buffers);
// append: open or create and move to the end; else create anew. Check isOpen().
plat::WriteFile openFileForWrite(const char* path, bool append);
