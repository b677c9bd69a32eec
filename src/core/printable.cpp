// Escaping the bytes of a name that a line of output cannot show.
#include "core/printable.h"

#include <cstdio>

namespace tavrik::core
{

namespace
{

bool within(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 character at `k` (1 to 4), or 0 when the bytes there are
// not one.
std::size_t utf8length(std::string_view text, std::size_t k)
{
    const auto at = [&](std::size_t i) {
        return k + i < text.size() ? static_cast<unsigned char>(text[k + i]) : 0;
    };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    // the second byte's range is narrower after some leads: no overlong forms, no surrogates,
    // nothing past U+10FFFF
    unsigned char low = 0x80, high = 0xBF;
    std::size_t n = 0;
    if (within(lead, 0xC2, 0xDF))
        n = 2;
    else if (within(lead, 0xE0, 0xEF))
        n = 3;
    else if (within(lead, 0xF0, 0xF4))
        n = 4;
    else
        return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (!within(at(1), low, high)) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (!within(at(i), 0x80, 0xBF)) return 0;
    return n;
}

} // namespace

std::string printable(std::string_view text, bool keephigh)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0; // the start of the bytes shown as they are, not yet copied
    for (std::size_t k = 0; k < text.size();) {
        const auto u = static_cast<unsigned char>(text[k]);
        std::size_t shown = u >= 0x20 && u < 0x7F ? 1 : 0, escaped = 1;
        if (u >= 0x80 && keephigh) {
            const std::size_t n = utf8length(text, k);
            if (n == 2 && u == 0xC2 && static_cast<unsigned char>(text[k + 1]) <= 0x9F)
                escaped = 2; // U+0080 to U+009F
            else if (n > 0)
                shown = n;
            else if (u >= 0xA0)
                shown = 1; // no UTF-8: a letter of another code page
        }
        if (shown > 0) {
            k += shown;
            continue;
        }
        out.append(text.substr(from, k - from));
        for (const std::size_t end = k + escaped; k < end; ++k) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(text[k]));
            out.append(esc);
        }
        from = k;
    }
    out.append(text.substr(from));
    return out;
}

std::string printablejson(std::string_view json)
{
    std::string out;
    out.reserve(json.size());
    for (std::size_t k = 0; k < json.size(); ++k) {
        const auto u = static_cast<unsigned char>(json[k]);
        const auto next = k + 1 < json.size() ? static_cast<unsigned char>(json[k + 1]) : 0;
        const bool c1 = u == 0xC2 && within(next, 0x80, 0x9F);
        if (u != 0x7F && !c1) {
            out.push_back(json[k]);
            continue;
        }
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", c1 ? next : u);
        out.append(esc);
        k += c1 ? 1 : 0;
    }
    return out;
}

} // namespace tavrik::core
