// String conversions of the ABI.
#include "vst3/sdk/ComObject.h"

namespace vst {

void copyAsciiToUtf16(const char* ascii, int16_t* out, int size) {
    if (out == nullptr || size <= 0) return;
    int i = 0;
    if (ascii != nullptr) {
        // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
        for (; i < size - 1 && ascii[i] != '\0'; ++i) out[i] = static_cast<int16_t>(static_cast<unsigned char>(ascii[i]));
    }
    // i is at most size - 1 here, and 0 for null text, so the terminator fits.
    out[i] = 0;
}

void copyToString128(const char* ascii, v3_str_128 out) { copyAsciiToUtf16(ascii, out, 128); }

void narrowToAscii(const int16_t* text, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    int i = 0;
    if (text != nullptr) {
        for (; i < size - 1 && text[i] != 0; ++i) {
            // Compared unsigned, since a unit from 0x8000 up would be negative and pass the test.
            const auto unit = static_cast<uint16_t>(text[i]);
            out[i] = unit < 0x80 ? static_cast<char>(unit) : '?';
        }
    }
    out[i] = '\0';
}

}  // namespace vst
