// The outside programs the export is checked with: the Khronos glTF validator (under Node.js)
// and Blender; the tests that need them skip when they are missing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene/records.h"

// The program's path on PATH, or "" when it is not there.
std::string findprogram(const std::string& name);

// Why the validator cannot run here, or "" when it can.
std::string novalidator();
// Each file's validator line: "E errors, W warnings", then a line per error and warning.
std::map<std::string, std::string> validate(const std::vector<std::string>& files);

// The files of `s` exported into `dir` as NAME.glb and NAME.gltf (with its files); gives
// their paths.
std::vector<std::string> exportboth(const scene& s, const std::string& dir,
                                    const std::string& name);
