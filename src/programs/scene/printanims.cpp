// One block per animation: its kind, name, file and frames, the models it plays on, and the
// nodes or materials it drives.
#include "programs/scene/printanims.h"

#include "core/diagnostic.h"
#include "core/printable.h"

#include <string>

#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"

namespace tavrik::programs
{

using core::printable;
using ds::animfile;
using ds::animkind;
using ds::jointanim;
using ds::kindwords;
using ds::materialanim;
using ds::patternanim;
using ds::scene;
using ds::scenemodel;
using ds::srtanim;

namespace
{

template <class A> std::string playson(const scene& s, const A& a)
{
    std::string text;
    for (const scenemodel& m : s.models)
        if (applies(m, a))
            text += (text.empty() ? "" : ", ") + std::string("model ") + std::to_string(m.index) +
                    " '" + printable(m.name) + "'";
    return text.empty() ? "no model" : text;
}

void head(std::FILE* out, const char* kind, const std::string& name, const std::string& path,
          int frames, const std::string& models)
{
    std::fprintf(out, "  %s '%s' in %s: %s, plays on %s\n", kind, printable(name).c_str(),
                 printable(path).c_str(),
                 core::counted(static_cast<std::size_t>(frames), "frame", "frames").c_str(),
                 models.c_str());
}

template <class A> void materials(std::FILE* out, const A& a)
{
    std::string text;
    for (const auto& e : a.materials)
        text += (text.empty() ? "" : ", ") + ("'" + printable(e.material) + "'");
    std::fprintf(out, "    drives materials: %s\n", text.empty() ? "none" : text.c_str());
}

void joints(std::FILE* out, const scene& s, const jointanim& a)
{
    const scenemodel* m = nullptr;
    for (const scenemodel& candidate : s.models)
        if (applies(candidate, a) && !m) m = &candidate;
    std::string text;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        if (a.nodes[i].flags & 1) continue;
        std::string name = m && i < m->nodes.size() ? " '" + printable(m->nodes[i].name) + "'" : "";
        text += (text.empty() ? "" : ", ") + std::to_string(i) + name;
    }
    std::fprintf(out, "    drives nodes: %s\n", text.empty() ? "none" : text.c_str());
}

} // namespace

void printanims(std::FILE* out, const scene& s, const std::vector<animfile>& files)
{
    std::fprintf(out, "animations\n");
    for (const animfile& f : files) {
        for (const jointanim& a : f.joints) {
            head(out, kindwords(animkind::joint), a.name, f.path, a.framecount, playson(s, a));
            joints(out, s, a);
        }
        for (const patternanim& a : f.patterns) {
            head(out, kindwords(animkind::pattern), a.name, f.path, a.framecount, playson(s, a));
            materials(out, a);
        }
        for (const srtanim& a : f.srts) {
            head(out, kindwords(animkind::srt), a.name, f.path, a.framecount, playson(s, a));
            materials(out, a);
        }
        for (const materialanim& a : f.materials) {
            head(out, kindwords(animkind::material), a.name, f.path, a.framecount, playson(s, a));
            materials(out, a);
        }
    }
}

} // namespace tavrik::programs
