// The stand-in's ordered record of every runtime call the module makes, one
// line per call, written as "Name(args)" so a test reads as a sentence.
//
// It records only where it is asked to: a test turns `recording` on, and the
// host of the demo turns `echo` on (each line written on standard output as it
// comes). Otherwise a call formats nothing and keeps nothing, so a host that
// runs for days keeps flat memory. Any thread may record; each line is whole.
#ifndef KOV_STANDIN_CALL_LOG_H
#define KOV_STANDIN_CALL_LOG_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace standin {

std::string utf16_to_ascii(const char16_t* text);
// A double in full ("12.5", "-0.5", "inf", "nan").
std::string format_double(double value);

// ---------------------------------------------------------------- arguments
//
// An argument is described only when a line is written, so a call the log
// does not want costs nothing. Each kind of argument has its format_arg.

inline void format_arg(std::ostringstream& out, const char* text) {
    if (text)
        out << '"' << text << '"';
    else
        out << "null";
}
inline void format_arg(std::ostringstream& out, const char16_t* text) {
    if (text)
        out << "u\"" << utf16_to_ascii(text) << '"';
    else
        out << "null";
}
inline void format_arg(std::ostringstream& out, const void* pointer) {
    if (pointer)
        out << pointer;
    else
        out << "null";
}
inline void format_arg(std::ostringstream& out, uint32_t value) { out << value; }
inline void format_arg(std::ostringstream& out, int32_t value) { out << value; }
// Text already formatted, written as it stands.
inline void format_arg(std::ostringstream& out, const std::string& text) { out << text; }

// Text written as it stands, without quotes ("out").
struct Raw {
    const char* text;
};
inline void format_arg(std::ostringstream& out, Raw raw) { out << raw.text; }

// A double in full.
struct Real {
    double value;
};
inline void format_arg(std::ostringstream& out, Real real) { out << format_double(real.value); }

// A task context, by the name the stand-in gave it ("global", "ctx1").
struct ContextArg {
    const void* handle;
};
void format_arg(std::ostringstream& out, ContextArg context);  // standin/oms/task_contexts.cpp

// Any other description, computed only when the line is written.
template <class Describe>
struct Described {
    Describe describe;  // () -> std::string
};
template <class Describe>
Described<Describe> described(Describe describe) {
    return {describe};
}
template <class Describe>
void format_arg(std::ostringstream& out, const Described<Describe>& argument) {
    out << argument.describe();
}

// A name the stand-in composes ("KovBizClasse108+140"), made once and kept
// for the life of the process: a plain array, so nothing of it runs at exit
// and nothing of it is left behind when a runtime error leaves a call.
struct ComposedName {
    char text[48];
    template <class... Args>
    explicit ComposedName(const char* format, Args... args) {
        std::snprintf(text, sizeof text, format, args...);
    }
};

// ---------------------------------------------------------------- the log

class CallLog {
public:
    // Lines are kept (a test reads them) / written on standard output.
    std::atomic<bool> recording{false};
    std::atomic<bool> echo{false};

    bool wanted() const {
        return recording.load(std::memory_order_relaxed) || echo.load(std::memory_order_relaxed);
    }

    template <class... Args>
    void record(const char* name, const Args&... args) {
        if (!wanted()) return;
        std::ostringstream out;
        out << name << '(';
        [[maybe_unused]] const char* separator = "";
        ((out << separator, format_arg(out, args), separator = ", "), ...);
        out << ')';
        note(out.str());
    }
    // A line that is not a call ("runtime error").
    void note(const std::string& line);
    // A fault of the module's conduct that the stand-in noticed: always on
    // standard error, and a line "ERROR: ..." where lines are kept.
    void error(const std::string& what);
    // How many faults were told so far, whether lines are kept or not.
    size_t error_count() const { return errors_.load(); }

    // Read while no call is running (a test reads after its calls returned).
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines whose call name starts with `prefix`, in order.
    std::vector<std::string> matching(const std::string& prefix) const;
    // The call names only ("KovVtmLireInterfaceModule"), in order.
    std::vector<std::string> names() const;
    bool contains(const std::string& prefix) const { return !matching(prefix).empty(); }
    void clear();
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::atomic<size_t> errors_{0};
};

}  // namespace standin

#endif
