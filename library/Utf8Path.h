// UTF-8 text to and from filesystem paths without the ANSI code page (Windows) or the locale.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence that starts at text[at] (1 to 4); 0 when the bytes
// there are not one (stray continuation byte, overlong form, surrogate, cut-off sequence).
int utf8SequenceLength(std::string_view text, std::size_t at);
bool isValidUtf8(std::string_view text);

// False when text is not valid UTF-8 or cannot name a path; `out` is untouched then.
bool pathFromUtf8(std::string_view text, std::filesystem::path& out);

// False when the path's native name has no UTF-8 form (a lone surrogate on Windows).
bool utf8FromPath(const std::filesystem::path& path, std::string& out);
