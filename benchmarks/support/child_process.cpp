/*
 * Starts a program with pipes on its standard input and output, then talks to it line by line and
 * ends it. A failed pipe or fork leaves pid_ at -1, which started() reports. read_line keeps
 * surplus bytes in pending_ between calls. stop and finish both go through wait_for_exit and set
 * ended_, which the destructor checks so a reaped child is not signalled again.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <thread>

extern char** environ;

namespace kov::bench {

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environment;
    // The given entries go first, ahead of the inherited ones with the same name.
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    std::vector<char*> args, envs;
    // The char* arrays point into these local copies, all built before fork so the child does no
    // allocating.
    for (std::string& a : arguments) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : variables) envs.push_back(e.data());
    envs.push_back(nullptr);
    int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
    if (pipe2(to_child, O_CLOEXEC) != 0) return;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, no death signal would ever come, so the
        // child quits at once.
        if (getppid() != parent) _exit(127);
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // Both pipes are O_CLOEXEC, so only the copies on descriptors 0 and 1 survive the exec;
        // standard error stays shared.
        execve(args[0], args.data(), envs.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    if (pid_ < 0) {
        close(input_);
        close(output_);
        input_ = output_ = -1;
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) stop();
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
}

std::string ChildProcess::read_line(std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_ >= 0) {
        const size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // The time left is recomputed each pass, so an interrupted or empty poll retries only
        // until the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return "";
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left < INT_MAX ? left : INT_MAX)) <= 0) continue;
        char buffer[512];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        // End of file or a read error ends reading; a partial line stays in pending_.
        if (got <= 0) return "";
        pending_.append(buffer, static_cast<size_t>(got));
    }
    return "";
}

bool ChildProcess::write_line(const std::string& line) {
    if (input_ < 0) return false;
    const std::string text = line + "\n";
    return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int ChildProcess::wait_for_exit(int polls) {
    for (int k = 0; k < polls; ++k) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2;
}

int ChildProcess::stop() {
    if (pid_ <= 0 || ended_) return -1;
    kill(pid_, SIGTERM);
    // Under emulation an ORB takes a while to shut down.
    const int status = wait_for_exit(600);
    // 600 polls of 50 ms give the child about 30 s after SIGTERM before SIGKILL.
    if (status != -2) return status;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
    return -1;
}

int ChildProcess::finish() {
    if (pid_ <= 0 || ended_) return -1;
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    const int status = wait_for_exit(600);
    // If it has not ended within about 30 s of its input closing, stop sends SIGTERM and waits
    // again.
    return status != -2 ? status : stop();
}

std::string own_executable() {
    char path[PATH_MAX];
    // readlink does not add a terminating NUL, so one byte is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = '\0';
    return path;
}

}  // namespace kov::bench
