// Reading and writing a host's byte stream: whole counts or failure.
#pragma once

#include <cstdint>

#include "travesty/bstream.h"

namespace vst {

// Bytes actually read, up to size (streams may deliver less per call); stops at an error or the end.
int64_t readUpTo(v3_bstream** stream, void* buffer, int64_t size);
// True only when all size bytes were written.
bool writeAll(v3_bstream** stream, const void* buffer, int64_t size);

}  // namespace vst
