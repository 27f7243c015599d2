// UTF-8 <-> UTF-16 through the system converter.
#include "winpanel/TextConvert.h"

#include <windows.h>

namespace {

template <typename Char>
std::basic_string_view<Char> upToFirstZero(std::basic_string_view<Char> text) {
    const auto zero = text.find(Char(0));
    return zero == std::basic_string_view<Char>::npos ? text : text.substr(0, zero);
}

}  // namespace

std::wstring utf8ToWide(std::string_view text) {
    text = upToFirstZero(text);
    if (text.empty()) return {};
    // One UTF-16 unit per byte always suffices.
    std::wstring out(text.size(), L'\0');
    const int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            out.data(), static_cast<int>(out.size()));
    if (written <= 0) return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string wideToUtf8(std::wstring_view text) {
    text = upToFirstZero(text);
    if (text.empty()) return {};
    // Three bytes per UTF-16 unit always suffice (a surrogate pair takes four for two units).
    std::string out(3 * text.size(), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            out.data(), static_cast<int>(out.size()), nullptr,
                                            nullptr);
    if (written <= 0) return {};
    out.resize(static_cast<size_t>(written));
    return out;
}
