// UTF-8 text to a filesystem path without the ANSI code page (Windows) or the locale (elsewhere).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// False when text is not valid UTF-8 or cannot name a path; `out` is untouched then.
bool pathFromUtf8(std::string_view text, std::filesystem::path& out);
