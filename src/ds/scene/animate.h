// Animations played on a model: which of them apply, and the scene as the DS shows it at a
// frame. Used by tavrik-view, tavrik-render, tavrik-scene and tavrik-gltf.
#pragma once

#include <string>
#include <vector>

#include "ds/anim/records.h"
#include "ds/scene/records.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

// A material animation (texture pattern, texture transform or colours) bound to a model: its
// entry k drives the model's material `material[k]` (-1: the model has no such material).
template <class A> struct boundanim {
    const A* anim = nullptr;
    std::vector<int> material;
};

// The animations that play on one model, with what each drives resolved against it.
struct modelanims {
    std::vector<const jointanim*> joints;            // one plays at a time
    std::vector<const visibilityanim*> visibilities; // all play; a later one's nodes over an
                                                     // earlier one's
    std::vector<boundanim<patternanim>> patterns;
    std::vector<std::vector<std::vector<int>>> patternimages; // per pattern, per entry, per key:
                                                              // the scene texture it shows
    std::vector<boundanim<srtanim>> srts;
    std::vector<boundanim<materialanim>> colours;
    std::vector<scenematerial> rest; // the model's materials before any animation
};

// Calls `fn` on each list of bound material animations of `a`: the texture patterns, the
// texture transforms and the colours.
template <class Fn> void eachmaterial(const modelanims& a, Fn&& fn)
{
    fn(a.patterns);
    fn(a.srts);
    fn(a.colours);
}

// Whether any animation is bound.
bool anybound(const modelanims& a);

enum class match { none, name, fit };

// How an animation applies to `m`: by its name when it is the model's; else, with `byfit`, by
// fit: a joint or visibility animation whose node count is the model's, a material animation
// (texture pattern, texture transform, colours) all of whose materials the model has. A run
// of several models matches by name only, so that no animation lands on a model it was not
// made for.
match matchof(const scenemodel& m, const jointanim& a, bool byfit);
match matchof(const scenemodel& m, const patternanim& a, bool byfit);
match matchof(const scenemodel& m, const srtanim& a, bool byfit);
match matchof(const scenemodel& m, const materialanim& a, bool byfit);
match matchof(const scenemodel& m, const visibilityanim& a, bool byfit);

// Every animation of `files` that applies to model `m` of `s` (by fit too with `byfit`), with
// one line in `warnings` for each node or material it names that the model lacks (those are
// skipped). The result points into `files`, which must outlive it. The images that texture
// patterns show are decoded into `s.textures` here, so that playing adds none.
modelanims bindanims(scene& s, const scenemodel& m, const std::vector<animfile>& files, bool byfit,
                     std::vector<std::string>& warnings);

// The binding rule of every program: animations of other names bind by fit only when the user
// gave them, in a run of one model file, on a file of one model.
bool bindsbyfit(const scene& s, bool given, bool onefile);
// bindanims for every model of `s`, one entry each (with `only` 0 or more, every other model's
// entry is left empty and says nothing), then with `idle` one line in `warnings` for each file of
// which nothing plays on any model (none for a file whose every animation was skipped as
// damaged). The result points into `files`, which must outlive it.
std::vector<modelanims> bindall(scene& s, const std::vector<animfile>& files, bool byfit,
                                std::vector<std::string>& warnings, int only = -1,
                                bool idle = true);

// The nodes' local transforms at `frame` of `a`: parts that the animation leaves to the model,
// and nodes that it does not list, keep their rest values.
std::vector<nodetransform> jointpose(const scenemodel& m, const jointanim& a, int frame);

// What the visibility animations of `a` make of each of the model's nodes at `frame`; empty
// when none plays.
std::vector<visibility> visibilityat(const scenemodel& m, const modelanims& a, int frame);

// The model's materials (`a.rest`) as the texture pattern, texture transform and colour
// animations of `a` show them at `frame`, each wrapped at its own frame count, later ones over
// earlier ones.
std::vector<scenematerial> materialsat(const modelanims& a, int frame);

// Model `m` as the DS shows it at `frame`: joint animation `joint` (-1: none, the rest pose)
// and every material and visibility animation of `a`, each at the frame wrapped at its own
// frame count; the stream runs again with the view for billboards.
void showframe(const scene& s, scenemodel& m, const modelanims& a, int joint, int frame,
               const glm::mat4& view);

} // namespace tavrik::ds
