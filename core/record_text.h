// Texts owned by records: a record's text field is a 32-bit handle into this store, so
// records keep their stored layout on a 64-bit build.
#pragma once
#include <cstdint>
#include <string_view>

using TextHandle = uint32_t;   // 0 = no text

// Stores a copy of the text and returns its handle (never 0).
TextHandle newRecordText(std::string_view text);
// The text of a handle, or null for 0 or a handle that is not in use.
const char* recordText(TextHandle handle);
// Frees the text and sets the handle to 0; 0 and unknown handles are left alone.
void freeRecordText(TextHandle& handle);
// Replaces the text of a handle with a copy of another (freeing the old one).
void replaceRecordText(TextHandle& handle, std::string_view text);
// Texts in use (for tests and leak checks).
uint32_t recordTextCount();
