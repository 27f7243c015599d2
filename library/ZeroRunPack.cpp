// Zero-run packing. Spans without a zero byte are found by memchr and copied whole, and the
// result is sized once: kit images hold thousands of spans.
#include "library/ZeroRunPack.h"

#include <cstring>

namespace {

// Offset of the next zero byte at or after `from`, or size.
std::size_t nextZero(const unsigned char* data, std::size_t from, std::size_t size) {
    const void* zero = std::memchr(data + from, 0, size - from);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data) : size;
}

}  // namespace

std::vector<unsigned char> packZeroRuns(const unsigned char* data, std::size_t size) {
    std::vector<unsigned char> packed(size + size / 2 + 2);   // a lone zero grows to two bytes
    unsigned char* out = packed.data();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t zero = nextZero(data, i, size);
        std::memcpy(out, data + i, zero - i);
        out += zero - i;
        i = zero;
        if (i == size) break;
        std::size_t run = 0;
        while (i < size && data[i] == 0 && run < 255) {
            ++run;
            ++i;
        }
        *out++ = 0;
        *out++ = static_cast<unsigned char>(run);
    }
    packed.resize(static_cast<std::size_t>(out - packed.data()));
    return packed;
}

bool unpackZeroRuns(const unsigned char* data, std::size_t size, std::size_t maxBytes,
                    std::vector<unsigned char>& out) {
    // First the size, checked against the limit before anything is allocated.
    std::size_t total = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t zero = nextZero(data, i, size);
        total += zero - i;
        if (zero == size) break;
        if (zero + 1 >= size) return false;
        total += data[zero + 1];
        if (total > maxBytes) return false;
        i = zero + 2;
    }
    if (total > maxBytes) return false;
    std::vector<unsigned char> bytes(total);   // zero-filled: the runs need only be skipped
    unsigned char* write = bytes.data();
    for (std::size_t i = 0; total > 0 && i < size;) {
        const std::size_t zero = nextZero(data, i, size);
        std::memcpy(write, data + i, zero - i);
        write += zero - i;
        if (zero == size) break;
        write += data[zero + 1];
        i = zero + 2;
    }
    out = std::move(bytes);
    return true;
}
