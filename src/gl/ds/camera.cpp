// The camera's framing and matrices, worked out in double precision so that tiny and huge
// models both give finite, usable matrices.
#include "gl/ds/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tavrik::gl
{

using ds::extents;

namespace
{

constexpr double largest = 1e30;  // centres and radii are kept within this
constexpr double farthest = 1e33; // and the camera's distance within this
constexpr double margin = 0.9;    // the sphere fills this share of the narrower half-size

double radians(double degrees)
{
    return degrees * 3.14159265358979323846 / 180.0;
}

double clampfinite(double v)
{
    return std::isfinite(v) ? std::clamp(v, -largest, largest) : 0.0;
}

// tan of half the field of view across the window's height.
double halfheight(int width, int height)
{
    const double t = std::tan(radians(fieldofview) / 2);
    if (width <= 0 || height <= 0 || width >= height) return t;
    return t * height / width;
}

} // namespace

dscamera framebox(const std::optional<extents>& box)
{
    dscamera c;
    if (!box) return c;
    glm::dvec3 lo(box->min), hi(box->max);
    for (int i = 0; i < 3; ++i) {
        lo[i] = clampfinite(lo[i]);
        hi[i] = clampfinite(hi[i]);
    }
    const glm::dvec3 centre = lo / 2.0 + hi / 2.0;
    const double r = glm::length(hi / 2.0 - lo / 2.0);
    const double far = std::max({std::abs(centre.x), std::abs(centre.y), std::abs(centre.z)});
    // below this a float cannot tell the box from its centre
    const double least = std::max(1e-6 * far, 1e-30);
    c.centre = glm::vec3(centre);
    c.radius = static_cast<float>(std::min(r > least ? r : far > 0 ? least : 1.0, largest));
    return c;
}

double cameradistance(const dscamera& c)
{
    const double fit = c.radius / std::sin(std::atan(margin * halfheight(1, 1)));
    return std::min(fit * std::max(0.0, static_cast<double>(c.zoom)), farthest);
}

glm::mat4 viewmatrix(const dscamera& c)
{
    glm::dmat4 v(1.0);
    v = glm::translate(v, glm::dvec3(c.pan.x, c.pan.y, -cameradistance(c)));
    v = glm::rotate(v, radians(c.pitch), glm::dvec3(1, 0, 0));
    v = glm::rotate(v, radians(c.yaw), glm::dvec3(0, 1, 0));
    v = glm::translate(v, -glm::dvec3(c.centre));
    return glm::mat4(v);
}

glm::mat4 projectionmatrix(const dscamera& c, int width, int height)
{
    const double distance = cameradistance(c), r = c.radius;
    const double far = (distance + r) * 1.01;
    const double near = std::max((distance - r) * 0.99, far * 1e-4);
    const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 1.0;
    const double f = 1.0 / halfheight(width, height);
    glm::dmat4 p(0.0);
    p[0][0] = f / aspect;
    p[1][1] = f;
    p[2][2] = (far + near) / (near - far);
    p[2][3] = -1;
    p[3][2] = 2 * far * near / (near - far);
    return glm::mat4(p);
}

float zoomfactor(int steps)
{
    return static_cast<float>(std::exp2(std::clamp(steps, -maxzoomsteps, maxzoomsteps) / 100.0));
}

void panby(dscamera& c, int dx, int dy, int width, int height)
{
    // the size of a pixel at the centre's depth
    const double perpixel = 2 * cameradistance(c) * halfheight(width, height) / std::max(height, 1);
    c.pan.x = static_cast<float>(clampfinite(c.pan.x + dx * perpixel));
    c.pan.y = static_cast<float>(clampfinite(c.pan.y - dy * perpixel));
}

} // namespace tavrik::gl
