// Little-endian byte writer and bounds-checked reader for the kit binary, the state chunk and the
// kit files. Every value is written and read field by field, so the bytes do not depend on the
// host's byte order or on struct padding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& target) : bytes(target) {}

    void u32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        bytes.insert(bytes.end(), b, b + 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void floats(const float* values, int count) {
        for (int i = 0; i < count; ++i) f32(values[i]);
    }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // A four-character block tag such as "FXS1".
    void tag(const char (&text)[5]) { raw(text, 4); }

private:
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
        const uint8_t* p = begin + position;
        out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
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
