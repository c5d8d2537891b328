#include "jvm_output.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

// The pipe is read by a child process, not by a thread, so that the thread
// that creates the JVM is the most recently started one (see the note on qemu
// in java_test_main.cpp).
//
// The child passes every byte on to the original standard output at once and
// keeps the completed lines. On a sync marker in the stream (STX, a number,
// ETX: taken out, not passed on) it sends the lines kept since the previous
// marker, each ended by a line feed, then the marker itself, on the answer pipe.

namespace kov::testing {
namespace {

constexpr char kMarkStart = '\x02';
constexpr char kMarkEnd = '\x03';

std::vector<std::string> lines;
std::vector<std::string> warning_lines;
unsigned long last_mark_sent = 0;
int original_stdout = -1;
int original_stderr = -1;
int answers = -1;
pid_t reader = -1;

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

[[noreturn]] void run_reader(int stream, int answer, int out) {
    std::string pending;    // bytes not yet handled (may end inside a marker)
    std::string line;       // the line being completed
    std::string completed;  // lines completed since the last marker, each ended by '\n'
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(stream, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        size_t i = 0;
        while (i < pending.size()) {
            if (pending[i] == kMarkStart) {
                const size_t end = pending.find(kMarkEnd, i);
                if (end == std::string::npos) break;  // the rest of the marker is still coming
                completed += pending.substr(i, end + 1 - i);
                write_all(answer, completed.data(), completed.size());
                completed.clear();
                i = end + 1;
                continue;
            }
            size_t next = pending.find(kMarkStart, i);
            if (next == std::string::npos) next = pending.size();
            write_all(out, pending.data() + i, next - i);
            for (size_t k = i; k < next; ++k) {
                if (pending[k] == '\n') {
                    completed += line + '\n';
                    line.clear();
                } else {
                    line += pending[k];
                }
            }
            i = next;
        }
        pending.erase(0, i);
    }
    _exit(0);
}

void keep(const std::string& line) {
    if (line.find("WARNING") != std::string::npos) warning_lines.push_back(line);
    lines.push_back(line);
}

}  // namespace

void JvmOutput::start() {
    int stream[2];
    int answer[2];
    if (::pipe(stream) != 0 || ::pipe(answer) != 0) std::abort();
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    original_stdout = ::dup(1);
    original_stderr = ::dup(2);
    reader = ::fork();
    if (reader < 0) std::abort();
    if (reader == 0) {
        ::close(stream[1]);
        ::close(answer[0]);
        run_reader(stream[0], answer[1], original_stdout);
    }
    ::close(stream[0]);
    ::close(answer[1]);
    ::dup2(stream[1], 1);
    ::dup2(stream[1], 2);
    ::close(stream[1]);
    answers = answer[0];
}

void JvmOutput::stop() {
    if (reader <= 0) return;
    sync();
    ::dup2(original_stdout, 1);
    ::dup2(original_stderr, 2);
    ::close(answers);
    int status = 0;
    ::waitpid(reader, &status, 0);
    reader = -1;
}

void JvmOutput::sync() {
    if (reader <= 0) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    const unsigned long mark = ++last_mark_sent;
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%c%lu%c", kMarkStart, mark, kMarkEnd);
    write_all(1, text, static_cast<size_t>(size));

    // Lines up to the marker's echo.
    std::string received;
    char chunk[4096];
    for (;;) {
        const size_t start = received.find(kMarkStart);
        if (start != std::string::npos && received.find(kMarkEnd, start) != std::string::npos) {
            if (std::strtoul(received.c_str() + start + 1, nullptr, 10) == mark) {
                received.erase(start);
                break;
            }
        }
        const ssize_t n = ::read(answers, chunk, sizeof chunk);
        if (n <= 0) return;  // the reader is gone
        received.append(chunk, static_cast<size_t>(n));
    }
    size_t from = 0;
    for (size_t end = received.find('\n'); end != std::string::npos; end = received.find('\n', from)) {
        keep(received.substr(from, end - from));
        from = end + 1;
    }
}

std::vector<std::string> JvmOutput::warnings() {
    sync();
    return warning_lines;
}

bool JvmOutput::seen(const std::string& text) {
    sync();
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kov::testing
