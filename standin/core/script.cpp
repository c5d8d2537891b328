#include "standin/core/script.h"

#include <cstdlib>
#include <utility>

namespace standin {

// ---------------------------------------------------------------- results

void Script::queue(const std::string& call, uint32_t result) {
    std::lock_guard<std::mutex> guard(mutex_);
    queued_[call].push_back(result);
    any_ = true;
}

void Script::set_default(const std::string& call, uint32_t result) {
    std::lock_guard<std::mutex> guard(mutex_);
    defaults_[call] = result;
    any_ = true;
}

uint32_t Script::result(std::string_view call, uint32_t fallback) {
    // Example: after queue("A", 3), queue("A", 4) and set_default("A", 9), successive result("A",
    // 0) calls give 3, 4, 9, 9; a name never scripted gives the fallback.
    if (!any_.load(std::memory_order_acquire)) return fallback;
    std::lock_guard<std::mutex> guard(mutex_);
    auto queued = queued_.find(call);
    if (queued != queued_.end() && !queued->second.empty()) {
        const uint32_t value = queued->second.front();
        // Each read consumes the value; the emptied deque stays in the map, and later calls fall
        // through to the default.
        queued->second.pop_front();
        return value;
    }
    auto configured = defaults_.find(call);
    return configured != defaults_.end() ? configured->second : fallback;
}

void Script::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    queued_.clear();
    defaults_.clear();
    any_ = false;
}

// ---------------------------------------------------------------- runtime errors

void RuntimeErrors::once(const std::string& call, int skip) {
    std::lock_guard<std::mutex> guard(mutex_);
    once_[call] = skip;
    any_ = true;
}

void RuntimeErrors::always(const std::string& call) {
    std::lock_guard<std::mutex> guard(mutex_);
    always_.insert(call);
    any_ = true;
}

void RuntimeErrors::when_answering(const std::string& call, uint32_t answer) {
    std::lock_guard<std::mutex> guard(mutex_);
    on_answer_.insert({call, answer});
    any_ = true;
}

bool RuntimeErrors::parse(std::string_view rules) {
    std::set<std::string> always;
    std::set<std::pair<std::string, uint32_t>> on_answer;
    // Rules are gathered into local sets and applied only after every one has parsed, so a
    // malformed rule leaves the tables untouched; an empty input adds nothing and succeeds.
    while (!rules.empty()) {
        const size_t comma = rules.find(',');
        const std::string_view rule = rules.substr(0, comma);
        rules = comma == std::string_view::npos ? std::string_view() : rules.substr(comma + 1);
        // An empty rule, as in "A,,B" or after a trailing comma, fails the whole parse.
        if (rule.empty()) return false;
        const size_t equals = rule.find('=');
        if (equals == std::string_view::npos) {
            always.insert(std::string(rule));
            continue;
        }
        const std::string answer(rule.substr(equals + 1));
        char* end = nullptr;
        // Base 0 accepts "238", "0xEE" or the octal "0356" alike; "A=", "=5" and "A=5x" are
        // rejected below.
        const unsigned long value = std::strtoul(answer.c_str(), &end, 0);
        if (equals == 0 || answer.empty() || *end != '\0') return false;
        on_answer.insert({std::string(rule.substr(0, equals)), static_cast<uint32_t>(value)});
    }
    // this-> is needed because the local set named always hides the member function.
    for (const std::string& call : always) this->always(call);
    for (const auto& [call, answer] : on_answer) when_answering(call, answer);
    return true;
}

bool RuntimeErrors::due(std::string_view call) {
    if (!any_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (always_.find(call) != always_.end()) return true;
    auto asked = once_.find(call);
    if (asked == once_.end()) return false;
    // always_ is checked before any once rule. Example: once("B", 2) lets the first two calls pass
    // while counting 2 to 1 to 0, makes the third due and erases the rule, so later calls pass
    // again.
    if (asked->second > 0) {
        --asked->second;
        return false;
    }
    once_.erase(asked);
    return true;
}

bool RuntimeErrors::due_on_answer(std::string_view call, uint32_t answer) {
    if (!any_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [rule_call, rule_answer] : on_answer_)
        if (rule_call == call && rule_answer == answer) return true;
    return false;
}

void RuntimeErrors::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    once_.clear();
    always_.clear();
    on_answer_.clear();
    any_ = false;
}

// ---------------------------------------------------------------- hooks

void CallHooks::set(const std::string& call, std::function<void()> action) {
    std::lock_guard<std::mutex> guard(mutex_);
    hooks_[call] = std::move(action);
    any_ = true;
}

void CallHooks::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    hooks_.clear();
    any_ = false;
}

void CallHooks::run(std::string_view call) {
    if (!any_.load(std::memory_order_acquire)) return;
    // The action is copied out so it runs unlocked: a hook may block its thread, or call set or
    // clear, without deadlocking on mutex_.
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto found = hooks_.find(call);
        if (found == hooks_.end()) return;
        action = found->second;
    }
    action();
}

}  // namespace standin
