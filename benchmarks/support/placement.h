// Where the processes of a measure run, and how long they waited to run: a
// measure that compares two ORB hosts places both alike (the same processor,
// or the same set of processors) and tells how much of its time the machine's
// other work took from it.
#ifndef KOV_BENCHMARKS_SUPPORT_PLACEMENT_H
#define KOV_BENCHMARKS_SUPPORT_PLACEMENT_H

#include <sys/types.h>

#include <vector>

namespace kov::bench {

// The processors this process may run on, as it started.
const std::vector<int>& allowed_cpus();

// Places every thread of the process on `cpus` (threads it makes later
// inherit their maker's placement); false if any thread could not be placed.
bool place(pid_t pid, const std::vector<int>& cpus);

// Nanoseconds all threads of the process have spent runnable but waiting for
// a processor, from the scheduler's statistics (0 where the kernel keeps none).
long long waited_ns(pid_t pid);

}  // namespace kov::bench

#endif
