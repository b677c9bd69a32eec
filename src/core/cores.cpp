// Counting the processors the process may run on.
#include "core/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tavrik::core
{

unsigned usablecores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace tavrik::core
