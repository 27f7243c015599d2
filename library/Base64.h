// Base64 with the standard alphabet, read leniently so that wrapped or quoted texts still decode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Groups of three bytes become four characters; '=' fills the last group.
std::string encodeBase64(const unsigned char* data, std::size_t size);

// Characters outside the alphabet are skipped, the first '=' ends the data, bits left over at
// the end are dropped. Never fails.
std::vector<unsigned char> decodeBase64Lenient(std::string_view text);
