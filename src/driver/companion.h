// The companion texture file beside a model file; called by the load step.
#pragma once

#include <string>

#include "formats/records.h"

// Everything up to and including the last separator (the backslash, else the slash).
std::string getdir(const std::string& name);
// The characters after the last separator up to the last "." among them.
std::string getbasename(const std::string& name);
// Tries NAME.nsbtx, then NAME.btx. False when the run must end with status 1.
bool loadcompanion(const std::string& modelname, tables& t);
