// The exports that the outside programs check (the Khronos glTF validator, in support/, and
// Blender), and the animated samples; the tests that need a program skip when it is missing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ds/export/gltf.h"
#include "ds/scene/animate.h"
#include "ds/scene/records.h"
#include "support/validator.h"

// The files of `s` exported with `o` into `dir` as NAME.glb and NAME.gltf (with its files),
// with the joint animations of `anims` (one per model, or none); gives their paths.
std::vector<std::string> exportboth(const tavrik::ds::scene& s, const std::string& dir,
                                    const std::string& name,
                                    const std::vector<tavrik::ds::modelanims>& anims = {},
                                    const tavrik::ds::gltfoptions& o = {});

// A sample with the animation files beside it, and the frames of its joint animation.
struct animatedsample {
    std::string name;
    std::vector<std::string> anims; // paths
    int frames = 0;
};
// The samples that have animation files (none when the samples are absent).
std::vector<animatedsample> animatedsamples();
// The sample exported by the built tavrik-gltf with all its animation files, as DIR/NAME.glb
// and DIR/NAME.gltf; gives their paths.
std::vector<std::string> exportanimated(const animatedsample& a, const std::string& dir);
