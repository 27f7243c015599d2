// The clipboard as Unicode text, converted from and to UTF-8.
#pragma once

#include <string>

// "" when the clipboard cannot be opened or holds no Unicode text.
std::string getClipboardText();
// True only when the clipboard took the text.
bool setClipboardText(const std::string& text);

// The text of a CF_UNICODETEXT global block, read within the block's size: a block from another
// program need not end in a zero.
std::string textOfUnicodeBlock(void* block);
