// File-name text rules.
#include "library/FileNames.h"

#include <array>
#include <cstring>
#include <string_view>

#include "library/Utf8Path.h"

namespace {

// Turns text into a single usable file or folder name. sanitizeFileName walks the source once,
// copying well-formed UTF-8 sequences whole and putting an underscore for each reserved or
// malformed byte. It then strips trailing dots and spaces, and checks for a device name only after
// that, since stripping can expose one. trimSpaces stands apart from this and changes its argument
// in place.
bool isReservedByte(unsigned char c) {
    return c < 32 || std::strchr("\\/:*?<>|\"", c) != nullptr;
}

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    }
    return true;
}

// Windows opens these as devices whatever extension follows, so "NUL.tumbrello" stores nothing.
bool isDeviceName(std::string_view name) {
    // The stem ends at the first dot, so "con.a.b" gives "con"; without a dot the whole name is
    // taken. Spaces before the dot go too: "NUL .txt" still counts as NUL.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : plain) {
        if (equalsIgnoringAsciiCase(stem, device)) return true;
    }
    if (stem.size() < 4) return false;
    const std::string_view prefix = stem.substr(0, 3);
    if (!equalsIgnoringAsciiCase(prefix, "COM") && !equalsIgnoringAsciiCase(prefix, "LPT")) return false;
    const std::string_view number = stem.substr(3);
    // "COM1" matches here, while "COM10" falls through to the two-byte comparisons and stays an
    // ordinary name.
    if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
    // Superscript one, two and three count as port digits too.
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::string sanitizeFileName(const char* text) {
    const std::string_view source = text != nullptr ? std::string_view(text) : std::string_view();
    std::string name;
    // No step writes more bytes than it reads; the spare byte is for the underscore put before a
    // device name.
    name.reserve(source.size() + 1);
    std::size_t i = 0;
    while (i < source.size()) {
        const auto c = static_cast<unsigned char>(source[i]);
        if (c >= 0x80) {
            const int length = utf8SequenceLength(source, i);
            if (length == 0) {
                name += '_';
                // Only one byte is skipped, so a valid sequence right after a stray byte survives.
                ++i;
            } else {
                name.append(source.substr(i, static_cast<std::size_t>(length)));
                i += static_cast<std::size_t>(length);
            }
            continue;
        }
        name += isReservedByte(c) ? '_' : static_cast<char>(c);
        ++i;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) return "Kit";
    if (isDeviceName(name)) name.insert(name.begin(), '_');
    return name;
}

void trimSpaces(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::size_t first = text.find_first_not_of(' ');
    // Text of spaces only is already empty here: the search gives npos and nothing is erased.
    text.erase(0, first == std::string::npos ? text.size() : first);
}
