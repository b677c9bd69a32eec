// Where the classic reading writes its dump and how it asks the user, both chosen by the program.
#pragma once

#include <functional>

#include "core/trace.h"

namespace tavrik::classic
{

struct dumpto {
    core::tracesink out = nullptr; // nullptr: nothing is printed
    // called on an unknown render code once its line is out, before reading gives up (an
    // interactive run pauses there); empty: nobody to ask
    std::function<void()> ask;
};

} // namespace tavrik::classic
