// Stream reads and writes in bounded pieces.
#include "vst3/sdk/StreamIo.h"

#include <algorithm>

#include "vst3/sdk/ComObject.h"

namespace vst {

namespace {

// Moves bytes between memory and a host stream, looping because one call may transfer less than
// asked. The integer helpers send four bytes, lowest first, through the same loops. The piece size
// keeps each request within the stream's 32-bit count: 3,000,000 bytes are asked for as 1,048,576
// twice and then 902,848.
constexpr int64_t kPiece = 1 << 20;

}  // namespace

int64_t readUpTo(v3_bstream** stream, void* buffer, int64_t size) {
    if (stream == nullptr || buffer == nullptr) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < size) {
        const auto want = static_cast<int32_t>(std::min(kPiece, size - done));
        int32_t got = 0;
        if (methods(stream)->read(stream, bytes + done, want, &got) != kResultOk) break;
        // A count of 0 would loop forever, and one above want would move done past the end of the
        // buffer.
        if (got <= 0 || got > want) break;
        done += got;
    }
    return done;
}

bool writeAll(v3_bstream** stream, const void* buffer, int64_t size) {
    if (stream == nullptr || (buffer == nullptr && size > 0)) return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < size) {
        const auto want = static_cast<int32_t>(std::min(kPiece, size - done));
        int32_t wrote = 0;
        if (methods(stream)->write(stream, const_cast<uint8_t*>(bytes + done), want, &wrote) != kResultOk) return false;
        // Pieces written before a failure stay in the stream; nothing is rolled back.
        if (wrote <= 0 || wrote > want) return false;
        done += wrote;
    }
    return true;
}

}  // namespace vst
