// Escaping the bytes of a name that a line of output cannot show.
#include "core/printable.h"

#include <cstdio>

namespace tavrik::core
{

std::string printable(std::string_view text, bool keephigh)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0; // the start of the bytes shown as they are, not yet copied
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto u = static_cast<unsigned char>(text[k]);
        if (u >= 0x20 && u != 0x7F && (keephigh || u < 0x7F)) continue;
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02X", u);
        out.append(text.substr(from, k - from)).append(esc);
        from = k + 1;
    }
    out.append(text.substr(from));
    return out;
}

} // namespace tavrik::core
