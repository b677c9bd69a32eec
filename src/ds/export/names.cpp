// Latin-1 to UTF-8, percent-encoding and file-name characters.
#include "ds/export/names.h"

#include <cstdio>

namespace tavrik::ds
{

namespace
{

// Rewrites names byte by byte for the export, reading each byte as unsigned so that values above
// 0x7F compare and shift as positive numbers; urireference and safefilename share this test for
// the characters they keep.
bool plain(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

std::string utf8name(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string urireference(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (plain(c) || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating null.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        }
    }
    return out;
}

std::string safefilename(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
        out += plain(c) ? static_cast<char>(c) : '_';
    return out;
}

} // namespace tavrik::ds
