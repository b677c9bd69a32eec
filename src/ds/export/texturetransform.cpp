// The DS texture matrix and general maps of texture coordinates as KHR_texture_transform's
// offset, rotation and scale.
#include "ds/export/texturetransform.h"

#include <cmath>

namespace tavrik::ds
{

texstate texstateof(const scenematerial& mat)
{
    return {mat.texture, mat.texmatrix, mat.texscale, mat.texsin, mat.texcos, mat.textranslation};
}

uvtransform transformof(const texstate& s)
{
    uvtransform t;
    if (!s.texmatrix) return t;
    t.offset = glm::dvec2(s.translation);
    const double length = std::hypot(double(s.sin), double(s.cos));
    t.rotation = length > 0 ? std::atan2(-double(s.sin), double(s.cos)) + 0.0 : 0; // no -0
    t.scale = glm::dvec2(s.scale) * length;
    return t;
}

uvtransform transformof(const glm::dvec2& offset, const glm::dmat2& linear, bool& sheared)
{
    // linear = R(rotation) · diag(scale) with R's columns (cos, -sin) and (sin, cos)
    const glm::dvec2 s = linear[0], t = linear[1];
    uvtransform out;
    out.offset = offset;
    out.rotation = s != glm::dvec2(0.0) ? std::atan2(-s.y, s.x) + 0.0 : 0; // + 0.0: no -0
    const double c = std::cos(out.rotation), n = std::sin(out.rotation);
    out.scale = glm::dvec2(std::hypot(s.x, s.y), t.x * n + t.y * c);
    const double rest = t.x * c - t.y * n; // what R · diag(scale) leaves of the second column
    sheared = std::abs(rest) > 1e-9 * (std::abs(out.scale.x) + std::abs(out.scale.y));
    return out;
}

json transformjson(const uvtransform& t, bool whole)
{
    json out = json::object();
    if (whole || t.offset != glm::dvec2(0.0))
        out["offset"] = {float(t.offset.x), float(t.offset.y)};
    if (whole || t.rotation != 0) out["rotation"] = t.rotation;
    if (whole || t.scale != glm::dvec2(1.0)) out["scale"] = {t.scale.x, t.scale.y};
    return out;
}

} // namespace tavrik::ds
