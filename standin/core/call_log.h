// The stand-in's ordered record of every runtime call the module makes, one
// line per call, written as "Name(arg, arg, ...)" so a test reads as a sentence.
#ifndef KOV_STANDIN_CALL_LOG_H
#define KOV_STANDIN_CALL_LOG_H

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace standin {

std::string utf16_to_ascii(const char16_t* text);
// A double in full ("12.5", "-0.5", "inf", "nan").
std::string format_double(double value);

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
inline void format_arg(std::ostringstream& out, double value) { out << value; }
inline void format_arg(std::ostringstream& out, uint32_t value) { out << value; }
inline void format_arg(std::ostringstream& out, int32_t value) { out << value; }
// Text the stand-in has already formatted (a runtime value "#3", a reference).
inline void format_arg(std::ostringstream& out, const std::string& text) { out << text; }

// A task context, logged by the name the stand-in gave it ("global", "ctx1").
struct ContextArg {
    const void* handle;
};
void name_context(const void* handle, const std::string& name);
void format_arg(std::ostringstream& out, ContextArg context);

class CallLog {
public:
    template <class... Args>
    void record(const char* name, Args... args) {
        std::ostringstream out;
        out << name << '(';
        [[maybe_unused]] const char* separator = "";
        ((out << separator, format_arg(out, args), separator = ", "), ...);
        out << ')';
        note(out.str());
    }
    void note(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines whose call name starts with `prefix`, in order.
    std::vector<std::string> matching(const std::string& prefix) const;
    // The call names only ("KovVtmLireInterfaceModule"), in order.
    std::vector<std::string> names() const;
    bool contains(const std::string& prefix) const { return !matching(prefix).empty(); }
    void clear() { lines_.clear(); }
    std::string text() const;

    // When set, every line is also written on standard output as it comes
    // (the demo shows the runtime conversation this way).
    bool echo = false;

private:
    std::vector<std::string> lines_;
};

}  // namespace standin

#endif
