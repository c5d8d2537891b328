// The POSIX services behind the bootstrap's machine-interface record, for the
// bootstrap's own use. The bootstrap calls them directly rather than through
// the exported record, which the virtual machine may overwrite.
#ifndef KOV_SHELL_BOOTSTRAP_POSIX_SERVICES_H
#define KOV_SHELL_BOOTSTRAP_POSIX_SERVICES_H

#include <cstdint>

namespace kov::bootstrap {

// Text limits in characters; a buffer holds the limit plus the closing NUL,
// a directory buffer one byte more for the "/" added on top.
constexpr uint32_t kShortLimit = 50;
constexpr uint32_t kNameLimit = 256;
constexpr uint32_t kLongLimit = 1024;

void copy_text(char* destination, uint32_t n, const char* source);
void append_text(char* destination, uint32_t n, const char* source);
uint32_t text_length(const char* text);
void library_name(const char* name, char* out);
void* open_library(const char* path, char* error_text, uint32_t n);
void* find_symbol(void* handle, const char* name);
uint32_t file_exists(const char* path);
void print_line(const char* text);

// How reading KOV_HOME went: the variable may be unset (message already
// written), or longer than the home buffer's limit (the buffer then holds it
// cut, which the bootstrap must not use as a path).
enum class HomeRead { Unset, Read, TooLong };
HomeRead read_home(char* buffer);

}  // namespace kov::bootstrap

#endif
