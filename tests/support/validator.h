// The outside programs the tests check exports with: a program found on PATH, and the Khronos
// glTF validator under Node.js, which tools/run-tests installs into the build folder.
#pragma once

#include <map>
#include <string>
#include <vector>

// The program's path on PATH, or "" when it is not there.
std::string findprogram(const std::string& name);

// Why the validator cannot run here, or "" when it can.
std::string novalidator();
// Each file's validator line: "E errors, W warnings", then a line per error and warning.
std::map<std::string, std::string> validate(const std::vector<std::string>& files);
