// What a test (or the host's environment) scripts into the stand-in, by call
// name as the call log writes it ("KovOmsActif", "KovBizClasse108+140"):
// results, runtime errors and hooks. Any thread may consult them. When nothing
// is scripted a call takes no lock.
#ifndef KOV_STANDIN_CORE_SCRIPT_H
#define KOV_STANDIN_CORE_SCRIPT_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace standin {

// Results by call name: queued values first, then the default.
class Script {
public:
    void queue(const std::string& call, uint32_t result);
    void set_default(const std::string& call, uint32_t result);
    uint32_t result(std::string_view call, uint32_t fallback);
    void clear();

private:
    std::mutex mutex_;
    std::atomic<bool> any_{false};
    std::map<std::string, std::deque<uint32_t>, std::less<>> queued_;
    std::map<std::string, uint32_t, std::less<>> defaults_;
};

// Runtime errors on demand. A stand-in function asks `due` once it recorded
// itself and, when told so, raises the error with no object with a destructor
// alive (see Runtime::reached).
class RuntimeErrors {
public:
    // Once, after letting `skip` earlier calls of that name pass.
    void once(const std::string& call, int skip);
    // Every call of that name.
    void always(const std::string& call);
    // Every call of that name that would answer `answer` (scalar getters).
    void when_answering(const std::string& call, uint32_t answer);
    // Rules written as the environment gives them, comma-separated:
    // "KovBizClasse192+4" (always) or "KovBizClasse108+140=238" (on that
    // answer). False, and nothing taken, when one is malformed.
    bool parse(std::string_view rules);

    bool due(std::string_view call);
    bool due_on_answer(std::string_view call, uint32_t answer);
    void clear();

private:
    std::mutex mutex_;
    std::atomic<bool> any_{false};
    std::map<std::string, int, std::less<>> once_;
    std::set<std::string, std::less<>> always_;
    std::set<std::pair<std::string, uint32_t>, std::less<>> on_answer_;
};

// A test's action run when a call reaches the stand-in (to hold a thread
// inside a runtime call while another one works, for instance).
class CallHooks {
public:
    void set(const std::string& call, std::function<void()> action);
    void clear();
    // Runs the hook of `call`, if any, outside the lock.
    void run(std::string_view call);

private:
    std::mutex mutex_;
    std::atomic<bool> any_{false};
    std::map<std::string, std::function<void()>, std::less<>> hooks_;
};

}  // namespace standin

#endif
