// readlight and readalphazero.
#include "programs/shared/dsoptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tavrik::programs
{

namespace
{

// Splits `text` at `sep` into exactly `n` parts.
bool split(const std::string& text, char sep, std::size_t n, std::string* parts)
{
    // Start of the part being cut. It goes one past each separator, so "1,,3" gives an empty
    // middle part, which is left to the number readers to refuse.
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // The last part takes all that is left instead of looking for a separator, since none
        // follows it.
        const std::size_t end = k + 1 < n ? text.find(sep, at) : text.size();
        if (end == std::string::npos) return false;
        parts[k] = text.substr(at, end - at);
        at = end + 1;
    }
    // One separator too many ends up in the last part: "1,2,3,4" cut in three gives "3,4" there
    // and is refused.
    return parts[n - 1].find(sep) == std::string::npos;
}

bool readnumber(const std::string& text, float& out)
{
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // strtof stops at the terminator for an empty text too, hence the separate test. It also
    // accepts "inf" and "nan", which isfinite refuses.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool readlevel(const std::string& text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The range is checked on the long, before the cast to int can cut anything off.
    if (text.empty() || *end != '\0' || v < 0 || v > 31) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

bool readlight(const std::string& text, ds::lightset& into)
{
    std::string parts[3], direction[3], colour[3];
    int index = 0;
    ds::light l;
    // readlevel lets an index up to 31 through, so lightcount has to bound it before it indexes
    // `into`.
    if (!split(text, ':', 3, parts) || !readlevel(parts[0], index) || index >= ds::lightcount ||
        !split(parts[1], ',', 3, direction) || !split(parts[2], ',', 3, colour))
        return false;
    for (int c = 0; c < 3; ++c)
        if (!readnumber(direction[c], l.direction[c]) || !readlevel(colour[c], l.colour[c]))
            return false;
    if (l.direction == glm::vec3(0.0f)) return false;
    // Stored only once every part has been read, so a bad colour after a good direction leaves the
    // old light in place.
    into[static_cast<std::size_t>(index)] = l;
    return true;
}

bool readalphazero(const std::string& text, ds::alphazero& into)
{
    if (text != "hidden" && text != "wire") return false;
    into = text == "wire" ? ds::alphazero::wire : ds::alphazero::hidden;
    return true;
}

} // namespace tavrik::programs
