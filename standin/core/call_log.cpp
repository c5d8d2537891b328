#include "standin/core/call_log.h"

#include <cmath>
#include <iomanip>
#include <map>

namespace standin {

std::string utf16_to_ascii(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

void CallLog::note(const std::string& line) {
    lines_.push_back(line);
    if (echo) {
        std::printf("  runtime | %s\n", line.c_str());
        std::fflush(stdout);
    }
}

std::string format_double(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::ostringstream out;
    out << std::setprecision(17) << value;
    return out.str();
}

namespace {
std::map<const void*, std::string>& context_names() {
    static std::map<const void*, std::string> names;
    return names;
}
}  // namespace

void name_context(const void* handle, const std::string& name) { context_names()[handle] = name; }

void format_arg(std::ostringstream& out, ContextArg context) {
    auto named = context_names().find(context.handle);
    if (named != context_names().end())
        out << named->second;
    else
        format_arg(out, context.handle);
}

std::vector<std::string> CallLog::matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

std::vector<std::string> CallLog::names() const {
    std::vector<std::string> out;
    for (const std::string& line : lines_) out.push_back(line.substr(0, line.find('(')));
    return out;
}

std::string CallLog::text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
}

}  // namespace standin
