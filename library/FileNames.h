// File-name text: every kit, sound and category name that becomes part of a path passes here.
#pragma once

#include <string>

// A name safe as one file or folder name on Windows and elsewhere: no separators or reserved
// characters, no control bytes, no malformed UTF-8, no trailing dots or spaces, no device name,
// never empty ("Kit") and never "." or "..". A null text counts as empty.
std::string sanitizeFileName(const char* text);

// Removes spaces (only the space character) at the end, then at the start.
void trimSpaces(std::string& text);
