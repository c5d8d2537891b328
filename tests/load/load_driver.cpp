// The load test: the ORB host on the stand-in runtime in a process of its own,
// client processes working on it in parallel, and bad input thrown at it while
// they work. It passes when every client read back what it wrote (or the
// failure value where the runtime was scripted to refuse), the host answered
// the bad input with the ORB's exception or dropped that connection and went
// on serving, its resident memory after the run stayed within the margin of
// its memory after warm-up, and it stopped with status 0 without a fault of
// the stand-in on its output.
//
// usage: load_driver [--clients N] [--calls N] [--warm-up N] [--max-growth-kib N]
//   --calls          calls of each client after warm-up (2000)
//   --warm-up        calls of each client before the host's memory is taken (300)
//   --max-growth-kib allowed growth of the host's resident memory; 0: not checked
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <omniORB4/CORBA.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KovBiz.hh"
#include "scratch_dir.h"
#include "scripted_errors.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int clients = 8;
    long calls = 2000;
    long warm_up = 300;
    long max_growth_kib = 0;
};

int failures = 0;

void fail(const std::string& what) {
    ++failures;
    std::fprintf(stderr, "load: FAIL: %s\n", what.c_str());
    std::fflush(stderr);
}

void say(const std::string& what) {
    std::printf("load: %s\n", what.c_str());
    std::fflush(stdout);
}

// ---------------------------------------------------------------- processes

// A process this one started; it dies with this one (should the test be cut
// short, nothing is left running).
class Process {
public:
    // argv[0] is the program's path; `input` and `output` give it a pipe to
    // this process on its standard input and output; `log` receives what it
    // writes elsewhere (standard output too, without `output`).
    Process(std::vector<std::string> argv, std::vector<std::string> extra_environment, bool pipes,
            const std::string& log) {
        std::vector<std::string> environment = std::move(extra_environment);
        for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
        std::vector<char*> args, envs;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : environment) envs.push_back(e.data());
        envs.push_back(nullptr);
        int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
        if (pipes && (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)) return;
        const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls until exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            if (pipes) {
                dup2(to_child[0], 0);
                dup2(from_child[1], 1);
            } else {
                dup2(log_fd, 1);
            }
            dup2(log_fd, 2);
            execve(args[0], args.data(), envs.data());
            _exit(127);
        }
        if (log_fd >= 0) close(log_fd);
        if (pipes) {
            close(to_child[0]);
            close(from_child[1]);
            input_ = to_child[1];
            output_ = from_child[0];
        }
    }
    ~Process() {
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // The next line it writes, "" when none comes within `timeout`.
    std::string read_line(std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (true) {
            const size_t newline = pending_.find('\n');
            if (newline != std::string::npos) {
                std::string line = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return "";
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[256];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return "";
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }
    void write_line(const std::string& line) {
        const std::string text = line + "\n";
        if (write(input_, text.data(), text.size()) < 0) fail("cannot write to a client");
    }

    // Its exit status; -1 when a signal ended it.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill_now() {
        kill(pid_, SIGKILL);
        wait();
    }
    void terminate() { kill(pid_, SIGTERM); }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string pending_;
};

// Resident memory of a process, in KiB (0 when unknown).
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A port of the loopback address that nobody listens on now.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------- bad input

int connect_to(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Sends bytes that are not a well-formed GIOP message; the host must answer
// with a GIOP MessageError or drop the connection, within a minute.
void send_malformed(int port, const std::string& what, const std::string& bytes) {
    const int s = connect_to(port);
    if (s < 0) return fail("cannot connect to the host to send " + what);
    if (send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) fail("cannot send " + what);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::string answer;
    bool closed = false;
    while (!closed && Clock::now() < deadline) {
        pollfd ready{s, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) continue;
        char buffer[64];
        const ssize_t got = recv(s, buffer, sizeof buffer, 0);
        if (got <= 0)
            closed = true;
        else
            answer.append(buffer, static_cast<size_t>(got));
    }
    close(s);
    // A GIOP header: "GIOP", version, flags, message type 6 (MessageError).
    const bool message_error = answer.size() >= 8 && answer.compare(0, 4, "GIOP") == 0 && answer[7] == 6;
    if (!closed && !message_error) fail("the host neither refused nor dropped " + what);
}

// A request that stops in the middle: the client goes away mid-message.
void send_truncated_request(int port) {
    const int s = connect_to(port);
    if (s < 0) return fail("cannot connect to the host to send a truncated request");
    // GIOP 1.2, little-endian, Request, announcing 200 bytes; 16 follow.
    const char header[12] = {'G', 'I', 'O', 'P', 1, 2, 1, 0, static_cast<char>(200), 0, 0, 0};
    std::string bytes(header, sizeof header);
    bytes.append(16, '\x01');
    send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    close(s);
}

// An operation the object does not have: the ORB answers BAD_OPERATION.
void call_unknown_operation(IKovBiz_ptr module) {
    try {
        CORBA::Request_var request = module->_request("OperacionDesconocida");
        request->invoke();
        CORBA::Exception* raised = request->env()->exception();
        if (raised == nullptr || !CORBA::BAD_OPERATION::_downcast(raised))
            fail(std::string("an unknown operation was answered with ") +
                 (raised ? raised->_name() : "no exception"));
    } catch (const CORBA::BAD_OPERATION&) {
    } catch (const CORBA::Exception& e) {
        fail(std::string("an unknown operation was answered with ") + e._name());
    }
}

// The host still answers a plain call.
void check_host_serves(IKovBiz_ptr module, const std::string& after) {
    try {
        if (module->ObjetKov() == 0) fail("the module object answered 0 after " + after);
    } catch (const CORBA::Exception& e) {
        fail("the host stopped serving after " + after + ": " + e._name());
    }
}

void throw_bad_input(IKovBiz_ptr module, int port) {
    send_malformed(port, "bytes that are not GIOP", "this is not a GIOP message at all\r\n");
    check_host_serves(module, "bytes that are not GIOP");
    send_malformed(port, "a GIOP header of version 9.9", std::string("GIOP\x09\x09\x01\x00\x00\x00\x00\x00", 12));
    check_host_serves(module, "a GIOP header of version 9.9");
    send_truncated_request(port);
    check_host_serves(module, "a request cut short");
    call_unknown_operation(module);
    check_host_serves(module, "an unknown operation");
}

// ---------------------------------------------------------------- the run

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::atol(argv[i + 1]);
        if (name == "--clients")
            options.clients = static_cast<int>(value);
        else if (name == "--calls")
            options.calls = value;
        else if (name == "--warm-up")
            options.warm_up = value;
        else if (name == "--max-growth-kib")
            options.max_growth_kib = value;
        else
            return false;
    }
    return argc % 2 == 1 && options.clients > 0 && options.calls > 0 && options.warm_up >= 0;
}

int run(const Options& options) {
    kov::testing::ScratchDir scratch("load_");
    if (!scratch.made()) return fail("no scratch folder"), 1;
    const std::string ior_file = scratch / "module.ior";
    const std::string host_log = scratch / "host.log";
    const int port = free_port();
    say(std::to_string(options.clients) + " clients x " + std::to_string(options.calls) + " calls, after " +
        std::to_string(options.warm_up) + " calls of warm-up each (this build may run under emulation)");

    Process host({KOV_HOST, "--ior-file", ior_file, "-ORBendPoint", "giop:tcp:127.0.0.1:" + std::to_string(port)},
                 {"KOV_HOME=" KOV_STANDIN_HOME, std::string("KOV_STANDIN_RAISE=") + load::kRaiseRules}, false,
                 host_log);
    std::string ior;
    for (int i = 0; i < 1200 && ior.empty(); ++i) {
        std::ifstream in(ior_file);
        if (!(in >> ior)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ior.empty()) return fail("the host wrote no reference:\n" + file_text(host_log)), 1;

    int orb_argc = 1;
    char orb_name[] = "load_driver";
    char* orb_argv[] = {orb_name, nullptr};
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
    CORBA::Object_var object = orb->string_to_object(ior.c_str());
    IKovBiz_var module = IKovBiz::_narrow(object);

    // The clients, and one more that is killed in the middle of its calls.
    std::vector<std::unique_ptr<Process>> clients;
    for (int n = 0; n <= options.clients; ++n) {
        const bool doomed = n == options.clients;
        const long calls = doomed ? 1000000000L : options.calls;
        clients.push_back(std::make_unique<Process>(
            std::vector<std::string>{LOAD_CLIENT, ior, std::to_string(n + 1), std::to_string(calls),
                                     std::to_string(options.warm_up)},
            std::vector<std::string>{}, true, scratch / ("client" + std::to_string(n + 1) + ".log")));
    }
    throw_bad_input(module, port);  // its paths are warm too when the memory is taken
    for (auto& client : clients)
        if (client->read_line(std::chrono::seconds(1800)) != "warm")
            return fail("a client did not finish its warm-up:\n" + file_text(scratch / "client1.log")), 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long warm_kib = resident_kib(host.pid());

    const auto started = Clock::now();
    for (auto& client : clients) client->write_line("go");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clients.back()->kill_now();  // its connection drops in the middle of a call
    check_host_serves(module, "a client killed in the middle of its calls");
    throw_bad_input(module, port);

    long calls = 0;
    for (int n = 0; n < options.clients; ++n) {
        const std::string done = clients[n]->read_line(std::chrono::seconds(36000));
        const int status = clients[n]->wait();
        if (done.rfind("done ", 0) == 0) calls += std::atol(done.c_str() + 5);
        if (status != 0 || done.rfind("done ", 0) != 0)
            fail("client " + std::to_string(n + 1) + " ended with status " + std::to_string(status) + ":\n" +
                 file_text(scratch / ("client" + std::to_string(n + 1) + ".log")));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    check_host_serves(module, "the run");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long after_kib = resident_kib(host.pid());

    char rate[160];
    std::snprintf(rate, sizeof rate, "%ld calls in %.1f s: %.0f calls per second", calls, seconds,
                  seconds > 0 ? calls / seconds : 0.0);
    say(rate);
    say("host resident memory: " + std::to_string(warm_kib) + " KiB after warm-up, " + std::to_string(after_kib) +
        " KiB after the run (" + (after_kib >= warm_kib ? "+" : "") + std::to_string(after_kib - warm_kib) +
        " KiB)");
    if (options.max_growth_kib > 0 && after_kib - warm_kib > options.max_growth_kib)
        fail("the host's memory grew by " + std::to_string(after_kib - warm_kib) + " KiB, more than " +
             std::to_string(options.max_growth_kib) + " KiB");
    say("bad input (bytes that are not GIOP, a GIOP version it does not speak, a request cut short, an unknown "
        "operation, a client killed mid-call): the host went on serving");

    module = IKovBiz::_nil();
    object = CORBA::Object::_nil();
    orb->destroy();
    host.terminate();
    const int host_status = host.wait();
    say("host stopped with status " + std::to_string(host_status));
    if (host_status != 0) fail("the host ended with status " + std::to_string(host_status));
    const std::string log = file_text(host_log);
    if (log.find("stand-in: ERROR") != std::string::npos) fail("the stand-in saw faults:\n" + log);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: load_driver [--clients N] [--calls N] [--warm-up N] [--max-growth-kib N]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    return run(options);
}
