/*
 * Reads and sets processor placement per thread through the sched affinity calls and /proc; place
 * and waited_ns list the process's threads afresh on each call.
 */
#include "placement.h"

#include <dirent.h>
#include <sched.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace kov::bench {
namespace {

std::vector<int> read_allowed() {
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    // On failure the list is empty; allowed_cpus caches this at its first call.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// The ids of the process's threads.
std::vector<pid_t> threads_of(pid_t pid) {
    std::vector<pid_t> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr) return threads;
    while (const dirent* entry = readdir(tasks)) {
        // Skips "." and ".."; every other entry is a thread id.
        if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
    }
    closedir(tasks);
    return threads;
}

}  // namespace

const std::vector<int>& allowed_cpus() {
    static const std::vector<int> cpus = read_allowed();
    return cpus;
}

bool place(pid_t pid, const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    bool all = true;
    for (pid_t thread : threads_of(pid)) {
        // A thread that ended since the listing needs no placement.
        if (sched_setaffinity(thread, sizeof set, &set) != 0 && errno != ESRCH) all = false;
    }
    return all;
}

long long waited_ns(pid_t pid) {
    long long total = 0;
    for (pid_t thread : threads_of(pid)) {
        // "time on the processor, time waiting for one, periods run", in ns
        std::ifstream stats("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
        long long ran = 0, waited = 0;
        // Only the second field, the wait, is summed; a thread that ended mid-loop fails the read
        // and adds nothing.
        if (stats >> ran >> waited) total += waited;
    }
    return total;
}

}  // namespace kov::bench
