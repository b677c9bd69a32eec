// failure, warning and about.
#include "core/result.h"

namespace tavrik::core
{

diagnostic failure(std::string text, std::optional<std::size_t> offset)
{
    return {severity::error, "", offset, std::move(text)};
}

diagnostic warning(std::string text, std::optional<std::size_t> offset)
{
    return {severity::warning, "", offset, std::move(text)};
}

diagnostic about(const std::string& path, diagnostic d)
{
    // The first path set wins: a diagnostic that already names a member keeps it when an outer
    // caller passes it through again.
    if (d.path.empty()) d.path = path;
    return d;
}

} // namespace tavrik::core
