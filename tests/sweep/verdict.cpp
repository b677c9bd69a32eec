// Judges one run of the load path on a damaged file.
#include "sweep/verdict.h"

#include <cstdint>

namespace
{

// The failures that end a run with a message; the message is the last thing printed.
bool endswithmessage(const std::string& out)
{
    static const char* const messages[] = {
        "DEBUG: file is not BMD0.\n", "DEBUG: magic2 not found.\n", "DEBUG: file size mismatch.\n",
        "DEBUG: no of block zero.\n", "ERROR readmdl0\n",           "ERROR readtex0\n",
        "No model to show.\n"};
    for (const char* m : messages)
        if (out.ends_with(m)) return true;
    // "Unknown ID %c%c%c%c is not supported\n" on the last line: the tag's four bytes may be
    // anything, control bytes shown as \xNN
    const std::string head = "Unknown ID ", tail = " is not supported\n";
    if (!out.ends_with(tail)) return false;
    const std::size_t line = out.find_last_of('\n', out.size() - 2);
    const std::size_t at = out.rfind(head);
    return at != std::string::npos && (line == std::string::npos || at > line);
}

std::uint32_t word(const filebytes& f, std::size_t at)
{
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// The failures that end a run without a message: a negative block count, a block table
// that does not fit in the file, or a block whose tag lies past the end.
bool silentfailure(const filebytes& f)
{
    if (f.size() < 16) return false;
    auto n = static_cast<std::int16_t>(f[14] | f[15] << 8);
    if (n < 0) return true;
    std::size_t table = 16 + 4 * static_cast<std::size_t>(n);
    if (table > f.size()) return true;
    for (std::size_t i = 16; i < table; i += 4)
        if (word(f, i) > f.size() || f.size() - word(f, i) < 4) return true;
    return false;
}

} // namespace

std::string judgerun(const filebytes& model, int status, const std::string& output)
{
    if (status == 0) return {};
    if (status != 1) return "exit status " + std::to_string(status);
    if (endswithmessage(output) || silentfailure(model)) return {};
    std::size_t cut = output.size() > 200 ? output.size() - 200 : 0;
    return "status 1 without its message; output ends with: " + output.substr(cut);
}

bool sanitizerreport(const std::string& errors)
{
    return errors.find("Sanitizer") != std::string::npos ||
           errors.find("runtime error") != std::string::npos;
}
