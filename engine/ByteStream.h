// Little-endian byte writer and bounds-checked reader for the kit binary, the state chunk and the
// kit files. Every value is written and read field by field, so the bytes do not depend on the
// host's byte order or on struct padding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& target) : bytes(target) {}

    void u32(uint32_t v) { put(grow(4), v); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    // Grows the target once for the whole array: images hold thousands of floats.
    void floats(const float* values, int count) {
        if (count <= 0) return;
        uint8_t* p = grow(static_cast<std::size_t>(count) * 4);
        for (int i = 0; i < count; ++i, p += 4) put(p, std::bit_cast<uint32_t>(values[i]));
    }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // A four-character block tag such as "FXS1".
    void tag(const char (&text)[5]) { raw(text, 4); }

private:
    uint8_t* grow(std::size_t size) {
        const std::size_t at = bytes.size();
        bytes.resize(at + size);
        return bytes.data() + at;
    }
    static void put(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }

    std::vector<uint8_t>& bytes;
};

// Reads never run past the end: a read that asks for more than remains fails and moves nothing.
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : begin(data), length(data ? size : 0) {}

    std::size_t offset() const { return position; }
    std::size_t remaining() const { return length - position; }

    bool u32(uint32_t& out) {
        if (remaining() < 4) return false;
        out = loadU32(begin + position);
        position += 4;
        return true;
    }
    bool i32(int32_t& out) {
        uint32_t v = 0;
        if (!u32(v)) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    bool f32(float& out) {
        uint32_t v = 0;
        if (!u32(v)) return false;
        out = std::bit_cast<float>(v);
        return true;
    }
    bool raw(void* out, std::size_t size) {
        if (remaining() < size) return false;
        std::memcpy(out, begin + position, size);
        position += size;
        return true;
    }
    // The next size bytes, consumed; null (and nothing consumed) when fewer remain.
    const uint8_t* take(std::size_t size) {
        if (remaining() < size) return nullptr;
        const uint8_t* p = begin + position;
        position += size;
        return p;
    }
    bool skip(std::size_t size) {
        if (remaining() < size) return false;
        position += size;
        return true;
    }
    // True when the next four bytes are the tag; consumes them only then.
    bool tag(const char (&text)[5]) {
        if (remaining() < 4 || std::memcmp(begin + position, text, 4) != 0) return false;
        position += 4;
        return true;
    }

private:
    const uint8_t* begin;
    std::size_t length;
    std::size_t position = 0;
};
