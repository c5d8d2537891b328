// The sanitizer runtimes' defaults for every program of the sanitizer build;
// the environment's ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS come on top.
// Linked into executables only (never into a deliverable library).
//
// - detect_leaks: on where LeakSanitizer works (the build probed it; it cannot
//   stop the world under user-mode emulation);
// - allow_user_segv_handler: a JVM installs its own SIGSEGV handler and takes
//   the signal on purpose; AddressSanitizer still reports any other crash;
// - any report ends the program with a failure (UndefinedBehaviorSanitizer is
//   built not to recover).
extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_leaks=" KOV_DETECT_LEAKS ":allow_user_segv_handler=1:halt_on_error=1";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=" KOV_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
