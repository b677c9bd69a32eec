// Escaping the bytes of a name that a line of output cannot show.
#include "core/printable.h"

#include <cstdio>

namespace tavrik::core
{

std::string printable(std::string_view text, bool keephigh)
{
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F && (keephigh || u < 0x7F)) {
            out += c;
            continue;
        }
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02X", u);
        out += esc;
    }
    return out;
}

} // namespace tavrik::core
