// Fuzz target: an animation file of any kind through readanimfile, then every track of every
// animation evaluated at frames 0, 1, the last, the count and 65535. Every value must be finite
// and every refusal must say why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ds/anim/evaluate.h"
#include "ds/anim/readanim.h"

using namespace tavrik::ds;

namespace
{

// Feeds arbitrary bytes to readanimfile and checks what comes back: the text of a refusal, or the
// warnings and animations of an accepted file. frames hands each animation to the checker of its
// kind, which evaluates it at five frames and for every index up to one past the last. A broken
// expectation ends in fail, whose abort the fuzzer takes for a crash; a refusal with a proper
// message is a normal outcome and returns 0.
[[noreturn]] void fail(const char* what, const std::string& where)
{
    std::fprintf(stderr, "fuzz_anim: %s in %s\n", what, where.c_str());
    std::abort();
}

void finite(float v, const std::string& where)
{
    if (!std::isfinite(v)) fail("a value that is not finite", where);
}

void finite(const glm::vec3& v, const std::string& where)
{
    for (int i = 0; i < 3; ++i)
        finite(v[i], where);
}

// Indexing a glm matrix gives a column, so each column goes through the vec3 overload and from
// there to the float one.
void finite(const glm::mat3& m, const std::string& where)
{
    for (int i = 0; i < 3; ++i)
        finite(m[i], where);
}

// With a framecount of 0 the third frame is -1, so the evaluators are also called with a negative
// frame.
template <class A> void frames(const A& a, void (*at)(const A&, int))
{
    for (int frame : {0, 1, a.framecount - 1, a.framecount, 65535})
        at(a, frame);
}

void joint(const jointanim& a, int frame)
{
    for (std::size_t n = 0; n <= a.nodes.size(); ++n) {
        nodepose p = evaluatenode(a, n, frame);
        if (p.trans) finite(*p.trans, a.name + " translation");
        if (p.rot) finite(*p.rot, a.name + " rotation");
        if (p.scale) finite(*p.scale, a.name + " scale");
        if (p.invscale) finite(*p.invscale, a.name + " inverse scale");
        if (p.scale.has_value() != p.invscale.has_value())
            fail("a scale without its inverse", a.name);
    }
}

// The result is dropped, so only a fault inside evaluatepattern itself can end the run here.
void pattern(const patternanim& a, int frame)
{
    for (std::size_t m = 0; m <= a.materials.size(); ++m)
        evaluatepattern(a, m, frame);
}

void srt(const srtanim& a, int frame)
{
    for (std::size_t m = 0; m <= a.materials.size(); ++m)
        if (std::optional<texsrt> s = evaluatesrt(a, m, frame)) {
            for (float v :
                 {s->scales, s->scalet, s->rotation.sin, s->rotation.cos, s->transs, s->transt})
                finite(v, a.name + " texture transform");
        }
}

void visibility(const visibilityanim& a, int frame)
{
    // Bits are packed 32 to a word, rounded up: 10 frames of 7 nodes are 70 bits, which take (70 +
    // 31) / 32 = 3 words.
    if (a.bits.size() != (std::size_t(a.framecount) * std::size_t(a.nodecount) + 31) / 32)
        fail("bits that are not one per frame and node", a.name);
    // At n equal to nodecount, or with no frames, the evaluation must give no value; otherwise it
    // must give one.
    for (std::size_t n = 0; n <= static_cast<std::size_t>(a.nodecount); ++n)
        if (evaluatevisibility(a, n, frame).has_value() !=
            (n < std::size_t(a.nodecount) && a.framecount > 0))
            fail("a node listed and not evaluated, or evaluated and not listed", a.name);
}

void material(const materialanim& a, int frame)
{
    for (std::size_t m = 0; m <= a.materials.size(); ++m)
        if (std::optional<materialcolours> c = evaluatematerial(a, m, frame)) {
            for (const glm::vec3& v : {c->diffuse, c->ambient, c->specular, c->emission}) {
                // Tested before the range, because a NaN compares false with both 0 and 1 and
                // would pass the checks below.
                finite(v, a.name + " colour");
                if (glm::any(glm::lessThan(v, glm::vec3(0))) ||
                    glm::any(glm::greaterThan(v, glm::vec3(1))))
                    fail("a colour outside 0..1", a.name);
            }
            if (c->alpha < 0 || c->alpha > 31) fail("an alpha outside 0..31", a.name);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavrik::core::result<animfile> f = readanimfile({data, size});
    if (!f) {
        const std::string& error = f.error().text;
        if (error.empty() || error.find('\n') != std::string::npos)
            fail("a refusal that is not one line", error);
        return 0;
    }
    for (const animwarning& w : f->skipped)
        if (w.what.empty() || warningline(w).find('\n') != std::string::npos)
            fail("a skipped animation without its one line", w.name);
    for (const jointanim& a : f->joints)
        frames(a, joint);
    for (const patternanim& a : f->patterns)
        frames(a, pattern);
    for (const srtanim& a : f->srts)
        frames(a, srt);
    for (const materialanim& a : f->materials)
        frames(a, material);
    for (const visibilityanim& a : f->visibilities)
        frames(a, visibility);
    return 0;
}
