// Animations played on a model: which of them apply, and the scene as the DS shows it at a
// frame. Used by tavrik-view, tavrik-render, tavrik-scene and tavrik-gltf.
#pragma once

#include <string>
#include <vector>

#include "ds/anim/records.h"
#include "ds/scene/records.h"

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
    std::vector<const jointanim*> joints; // one plays at a time
    std::vector<boundanim<patternanim>> patterns;
    std::vector<std::vector<std::vector<int>>> patternimages; // per pattern, per entry, per key:
                                                              // the scene texture it shows
    std::vector<boundanim<srtanim>> srts;
    std::vector<boundanim<materialanim>> colours;
    std::vector<scenematerial> rest; // the model's materials before any animation
};

// Whether an animation applies to `m`: its name is the model's, or else every node or
// material that it names exists in the model.
bool applies(const scenemodel& m, const jointanim& a);
bool applies(const scenemodel& m, const patternanim& a);
bool applies(const scenemodel& m, const srtanim& a);
bool applies(const scenemodel& m, const materialanim& a);

// Every animation of `files` that applies to model `m` of `s`, with one line in `warnings` for
// each node or material it names that the model lacks (those are skipped). The result points
// into `files`, which must outlive it. The images that
// texture patterns show are decoded into `s.textures` here, so that playing adds none.
modelanims bindanims(scene& s, const scenemodel& m, const std::vector<animfile>& files,
                     std::vector<std::string>& warnings);

// The nodes' local transforms at `frame` of `a`: parts that the animation leaves to the model,
// and nodes that it does not list, keep their rest values.
std::vector<nodetransform> jointpose(const scenemodel& m, const jointanim& a, int frame);

// Model `m` as the DS shows it at `frame`: joint animation `joint` (-1: none, the rest pose)
// and every material animation of `a`, each at the frame wrapped at its own frame count; the
// stream runs again with the view for billboards.
void showframe(const scene& s, scenemodel& m, const modelanims& a, int joint, int frame,
               const glm::mat4& view);

} // namespace tavrik::ds
