// The bootstrap's machine interface: string, library, file, output and
// environment services on POSIX, and the two builders of the record.
#include "shell/bootstrap/machine_interface_posix.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/bootstrap/posix_services.h"

typkovvtmmachineinterface_1_1_0* KovVtmMachineInterfaceKovNat = nullptr;

namespace kov::bootstrap {

namespace {

// Orders are 16-bit values in a full word; -1 travels as all ones.
constexpr uint32_t kSortsAfter = static_cast<uint32_t>(-1);
// kSortsBefore is 1 and kSortsAfter is all ones, so a caller reading the low 16 bits sees 1 or
// 0xFFFF.
constexpr uint32_t kSortsBefore = 1;
constexpr uint32_t kSame = 0;

// The runtime's order is the reverse of strcmp's: -1 when a sorts after b.
uint32_t order_of(signed char a, signed char b) {
    // It is reached only for unequal bytes, compared as signed char, so any byte of 0x80 or above
    // counts below ASCII: 'a' against 0xE9 gives kSortsAfter.
    return a > b ? kSortsAfter : kSortsBefore;
}

uint32_t compare_texts(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Both ends together are tested before either end alone, so equal texts give kSame.
        if (*a == '\0' && *b == '\0') return kSame;
        if (*a == '\0') return kSortsBefore;  // the longer text sorts after
        if (*b == '\0') return kSortsAfter;
        if (*a != *b) return order_of(*a, *b);
    }
}

// Like compare_texts, but stops after n bytes: texts equal in their first n bytes give kSame, and
// n of 0 gives kSame without reading either text.
uint32_t compare_texts_bounded(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (a[i] == '\0' && b[i] == '\0') return kSame;
        if (a[i] == '\0') return kSortsBefore;
        if (b[i] == '\0') return kSortsAfter;
        if (a[i] != b[i]) return order_of(a[i], b[i]);
    }
    return kSame;
}

// The extension is appended with no dot, so each caller puts the dot into the name first.
void add_extension(char* text) { append_text(text, kNameLimit, "so"); }

// Name "x" gives "libx_nt.so"; each step is bounded by kNameLimit, so with a long name the suffix
// can be cut.
void library_name_nt(const char* name, char* out) {
    copy_text(out, kNameLimit, "lib");
    append_text(out, kNameLimit, name);
    append_text(out, kNameLimit, "_nt.");
    add_extension(out);
}

// errno is cleared even for a null handle, and dlclose's result is dropped.
void close_library(void* handle) {
    errno = 0;
    if (handle != nullptr) dlclose(handle);
}

const char* read_variable(const char* name) {
    errno = 0;
    // Hands back getenv's own pointer, not a copy; null when the variable is not set.
    return std::getenv(name);
}

// Copies the variable's value with the limit and ends it with a "/" unless it
// is empty or already ends with one. False when the variable is not set.
bool read_directory_variable(const char* variable, char* buffer, uint32_t limit) {
    const char* value = read_variable(variable);
    if (value == nullptr) return false;
    copy_text(buffer, limit, value);
    const uint32_t length = text_length(buffer);
    // The slash gets limit + 1 as its bound, so a value cut at limit characters still gains it:
    // with limit 256 the buffer may hold 257 characters and a NUL.
    if (length > 0 && buffer[length - 1] != '/') append_text(buffer, limit + 1, "/");
    return true;
}

// A value that is too long still answers 1; only an unset KOV_HOME gives 0.
uint32_t read_home_service(char* buffer) { return read_home(buffer) != HomeRead::Unset ? 1 : 0; }

uint32_t read_search_path(char* buffer) {
    if (read_directory_variable("KOV_PATH", buffer, kLongLimit)) return 1;
    // An unset variable leaves the buffer empty rather than holding whatever it held before.
    buffer[0] = '\0';
    return 0;
}

uint32_t read_message_directory(char* buffer) {
    if (read_directory_variable("KOV_NLS", buffer, kLongLimit)) return 1;
    buffer[0] = '\0';
    return 0;
}

uint32_t read_language(char* buffer) {
    const char* value = read_variable("KOV_LANGUAGE");
    if (value != nullptr) {
        copy_text(buffer, kLongLimit, value);
    } else {
        // A set value is copied under the long limit and the default under the short one; either
        // way the answer is 1.
        copy_text(buffer, kShortLimit, "English");
    }
    return 1;
}

}  // namespace

// Copies at most n characters and always ends with a NUL, at index n when the source is longer, so
// the destination needs n + 1 bytes.
void copy_text(char* destination, uint32_t n, const char* source) {
    uint32_t i = 0;
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

// Appends until the whole text reaches n characters; a destination already at n or more only has
// its NUL rewritten in place.
void append_text(char* destination, uint32_t n, const char* source) {
    uint32_t length = text_length(destination);
    while (length < n && *source != '\0') destination[length++] = *source++;
    destination[length] = '\0';
}

uint32_t text_length(const char* text) { return static_cast<uint32_t>(std::strlen(text)); }

void library_name(const char* name, char* out) {
    copy_text(out, kNameLimit, "lib");
    append_text(out, kNameLimit, name);
    append_text(out, kNameLimit, ".");
    add_extension(out);
}

void* open_library(const char* path, char* error_text, uint32_t n) {
    // error_text is emptied first, so it stays empty on success and holds the loader's text, cut
    // to n, on failure.
    error_text[0] = '\0';
    errno = 0;
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol makes this open fail with
    // the loader's text.
    void* handle = dlopen(path, RTLD_NOW);
    if (handle != nullptr) return handle;
    const char* loader_text = dlerror();
    copy_text(error_text, n, loader_text != nullptr ? loader_text : "");
    return nullptr;
}

void* find_symbol(void* handle, const char* name) {
    errno = 0;
    return dlsym(handle, name);
}

uint32_t file_exists(const char* path) {
    errno = 0;
    // access with F_OK tests existence only, not any permission.
    return access(path, F_OK) == 0 ? 1 : 0;
}

void print_line(const char* text) {
    // puts adds a line feed of its own, and the flush shows the line at once even when stdout is
    // buffered.
    std::puts(text);
    std::fflush(stdout);
}

HomeRead read_home(char* buffer) {
    // The buffer is bounded by kNameLimit; the full value is measured below to tell a cut copy
    // from a whole one.
    if (!read_directory_variable("KOV_HOME", buffer, kNameLimit)) {
        // The only message a service writes; it carries a line feed of its own.
        print_line("Error KovVtm-1 : Can't read KOV_HOME.\n");
        return HomeRead::Unset;
    }
    const char* value = read_variable("KOV_HOME");
    // The variable is read again to measure its whole value: a 300-character value gives TooLong,
    // while the buffer holds its first 256 characters and a slash.
    return text_length(value) > kNameLimit ? HomeRead::TooLong : HomeRead::Read;
}

}  // namespace kov::bootstrap

namespace {
// Filled by KovVtmNatLireMachineInterface and handed to the virtual machine.
typkovvtmmachineinterface_1_1_0 posix_record;
}  // namespace

typkovvtmmachineinterface_1_1_0* KovVtmNatInitialiserMachineInterfacePosix(
    typkovvtmmachineinterface_1_1_0* record) {
    using namespace kov::bootstrap;
    record->KovVtmComparerChaines = compare_texts;
    record->Libre4 = nullptr;
    record->Libre8 = nullptr;
    record->KovVtmComparerChainesN = compare_texts_bounded;
    record->Libre16 = nullptr;
    record->Libre20 = nullptr;
    record->KovVtmCopierChaine = copy_text;
    record->Libre28 = nullptr;
    record->KovVtmLongueurChaine = text_length;
    record->Libre36 = nullptr;
    record->KovVtmConcatenerChaine = append_text;
    record->Libre44 = nullptr;
    record->KovVtmFormater = nullptr;
    // Every word of Libre52 is cleared, whatever the array's length.
    for (void*& word : record->Libre52) word = nullptr;
    return record;
}

typkovvtmmachineinterface_1_1_0* KovVtmNatLireMachineInterface() {
    using namespace kov::bootstrap;
    // The string words come from the shared initialiser, so both builders write the same string
    // services; each call rewrites the one static record and returns the same pointer.
    typkovvtmmachineinterface_1_1_0* record =
        KovVtmNatInitialiserMachineInterfacePosix(&posix_record);
    record->KovVtmAjouterExtension = add_extension;
    record->KovVtmNomBibliothequeNt = library_name_nt;
    record->KovVtmNomBibliotheque = library_name;
    record->KovVtmOuvrirBibliotheque = open_library;
    record->KovVtmFermerBibliotheque = close_library;
    record->KovVtmLireSymbole = find_symbol;
    record->KovVtmFichierExiste = file_exists;
    // Formatting and memory stay to the virtual machine's own record.
    record->KovVtmAllouerMemoire = nullptr;
    record->KovVtmTailleMemoire = nullptr;
    for (void*& word : record->Libre124) word = nullptr;
    record->KovVtmAfficher = print_line;
    record->Libre152 = nullptr;
    record->Libre156 = nullptr;
    record->KovVtmLireVariable = read_variable;
    record->Libre164 = nullptr;
    record->Libre168 = nullptr;
    // Home, path and message directory answer 1 when a value was read and 0 otherwise; language
    // always answers 1.
    record->KovVtmLireHome = read_home_service;
    record->KovVtmLirePath = read_search_path;
    record->KovVtmLireNls = read_message_directory;
    record->KovVtmLireLangue = read_language;
    return record;
}
