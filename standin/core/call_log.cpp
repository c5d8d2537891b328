/*
 * Holds the log's text helpers and CallLog's storage. A line is kept only while recording is on
 * and printed only while echo is on, and kept lines change only under mutex_. error always prints
 * to standard error and always adds to the count, whatever the two flags say.
 */
#include "standin/core/call_log.h"

#include <cmath>
#include <cstdio>
#include <iomanip>

namespace standin {

std::string utf16_to_ascii(const char16_t* text) {
    std::string out;
    // Each code unit of 128 or more becomes one '?', so a surrogate pair gives two.
    for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string format_double(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::ostringstream out;
    // 17 significant digits let every double read back exactly, so 0.1 prints as
    // 0.10000000000000001.
    out << std::setprecision(17) << value;
    return out.str();
}

void CallLog::note(const std::string& line) {
    if (recording.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.push_back(line);
    }
    if (echo.load(std::memory_order_relaxed)) {
        // One call of printf per line, so that lines of two threads never mix.
        std::printf("  runtime | %s\n", line.c_str());
        std::fflush(stdout);
    }
}

void CallLog::error(const std::string& what) {
    // Counted before the recording check, so error_count grows even when lines are not kept.
    ++errors_;
    std::fprintf(stderr, "stand-in: ERROR: %s\n", what.c_str());
    std::fflush(stderr);
    if (recording.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.push_back("ERROR: " + what);
    }
}

std::vector<std::string> CallLog::matching(const std::string& prefix) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> out;
    for (const std::string& line : lines_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

std::vector<std::string> CallLog::names() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> out;
    // A line without '(', such as a note or an "ERROR: ..." line, is kept whole, since find
    // returns npos.
    for (const std::string& line : lines_) out.push_back(line.substr(0, line.find('(')));
    return out;
}

void CallLog::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
}

std::string CallLog::text() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
}

}  // namespace standin
