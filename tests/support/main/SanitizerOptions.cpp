// The sanitizers' defaults for every program the tests run, test binaries
// and the child processes they start alike, however they are started; the
// options given at run time (TSAN_OPTIONS, UBSAN_OPTIONS) come on top.

#if defined(__SANITIZE_THREAD__)
// The distribution's Qt is not built with ThreadSanitizer, so the sanitizer
// sees neither its atomics nor its futex-based mutexes. Two kinds of report
// follow that are not ours: memory handed between the main thread and Qt's
// image threads inside Qt's unexported painting code, which no suppression
// can name, and implicitly shared data (a QString held in a QVariant) whose
// last holder lets go inside Qt's libraries after a copy on one of our
// threads lowered the shared count. So the allocations, frees and copies
// made by Qt's libraries are not checked, while every access of the
// project's own code, Qt's inline code included, still is; the suppressions
// (tests/tsan.supp) name what remains inside Qt.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" CRATELINE_SOURCE_DIR "/tests/tsan.supp:ignore_noninstrumented_modules=1";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// The address build carries UndefinedBehaviorSanitizer too, whose reports
// otherwise only print: a program that meets undefined behaviour fails.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#endif
