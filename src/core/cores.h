// How many cores this process may run on: the default number of worker threads of the walk and
// of the batch jobs.
#pragma once

namespace tavrik::core
{

// The processors the process may be scheduled on (fewer under taskset or a cgroup's cpuset than
// the machine has), at least 1.
unsigned usablecores();

} // namespace tavrik::core
