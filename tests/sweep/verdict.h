// Judges one run of the load path on a damaged file: status 0 or 1 only, and for status 1
// the message the program gives for that failure, or a header that explains its absence; and
// finds the sanitizers' reports.
#pragma once

#include <string>

#include "sweep/damage.h"

// Empty when the outcome is sound, else what is wrong with it.
std::string judgerun(const filebytes& model, int status, const std::string& output);

// A sanitizer's report in a run's standard error.
bool sanitizerreport(const std::string& errors);
