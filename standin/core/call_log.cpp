#include "standin/core/call_log.h"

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
