// What tavrik's run does between the load step and the viewer: the object listing, the
// check for a model to show, and the end of an early run.
#pragma once

#include "formats/records.h"
#include "load/loadmodel.h"

void listobjects(const tables& t);
// A file without a model block has nothing to show: false, after saying so.
bool hasmodel(const tables& t);
// Flushes standard output and gives the exit status back.
int endrun(int status);
