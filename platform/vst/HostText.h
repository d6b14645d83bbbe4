#pragma once
// Texts written into buffers that the host owns: never more than the size the interface gives for
// that kind of text, always terminated.

#include <cstddef>
#include <string_view>

// Copies at most maxLength characters of text and a terminating zero (maxLength + 1 bytes).
void copyHostText(char* destination, std::string_view text, std::size_t maxLength);
