// A program the benchmarks start beside themselves (an ORB host, a client):
// its standard input and output are pipes to this process, its standard
// error is this process's, and it dies with this process, so that nothing is
// left running when a benchmark is cut short.
#ifndef KOV_BENCHMARKS_SUPPORT_CHILD_PROCESS_H
#define KOV_BENCHMARKS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kov::bench {

class ChildProcess {
public:
    // argv[0] is the program's path; `environment` entries ("NAME=value") come
    // on top of this process's own.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    ~ChildProcess();  // ends it (SIGTERM, then SIGKILL after a while)
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line it writes, without its newline; "" when none comes within
    // `timeout` or it closed its output.
    std::string read_line(std::chrono::seconds timeout);
    bool write_line(const std::string& line);

    // Asks it to end (SIGTERM) and waits; its exit status, -1 after a signal.
    int stop();
    // Closes its input, which tells a client to end, and waits for it (then
    // stops it, should it not end); its exit status.
    int finish();

private:
    // Its exit status once it ended within `polls` x 50 ms; -2 if still running.
    int wait_for_exit(int polls);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string pending_;
};

// This executable's own path, to start it again in another role.
std::string own_executable();

}  // namespace kov::bench

#endif
