// UTF-8 <-> UTF-16 at the operating-system boundary (dialogs, clipboard, shell, registry, drops).
#pragma once

#include <string>
#include <string_view>

// Both stop at the first zero and use the system converter without flags, so malformed input
// comes out with replacement characters; a failed conversion gives "".
std::wstring utf8ToWide(std::string_view text);
std::string wideToUtf8(std::wstring_view text);
