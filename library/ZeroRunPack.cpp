// Zero-run packing.
#include "library/ZeroRunPack.h"

std::vector<unsigned char> packZeroRuns(const unsigned char* data, std::size_t size) {
    std::vector<unsigned char> packed;
    packed.reserve(size / 2 + 2);
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != 0) {
            packed.push_back(data[i++]);
            continue;
        }
        std::size_t run = 0;
        while (i < size && data[i] == 0 && run < 255) {
            ++run;
            ++i;
        }
        packed.push_back(0);
        packed.push_back(static_cast<unsigned char>(run));
    }
    return packed;
}

bool unpackZeroRuns(const unsigned char* data, std::size_t size, std::size_t maxBytes,
                    std::vector<unsigned char>& out) {
    std::vector<unsigned char> bytes;
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != 0) {
            bytes.push_back(data[i++]);
        } else {
            if (i + 1 >= size) return false;
            bytes.insert(bytes.end(), static_cast<std::size_t>(data[i + 1]), static_cast<unsigned char>(0));
            i += 2;
        }
        if (bytes.size() > maxBytes) return false;
    }
    out = std::move(bytes);
    return true;
}
