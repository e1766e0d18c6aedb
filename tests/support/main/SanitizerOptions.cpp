// The sanitizers' defaults for every program the tests run, test binaries
// and the child processes they start alike, however they are started; the
// options given at run time (TSAN_OPTIONS, UBSAN_OPTIONS) come on top.

#if defined(__SANITIZE_THREAD__)
// The suppressions of reports inside Qt, whose own synchronisation the
// sanitizer cannot see (tests/tsan.supp). A binary that runs the whole
// program (CRATELINE_TSAN_IGNORE_UNINSTRUMENTED) shows its real windows,
// whose painting hands memory between the main thread and Qt's image threads
// inside Qt's unexported code, which no suppression can name: there the
// allocations and copies Qt's libraries make are not checked, while every
// access of the project's own code still is.
extern "C" const char* __tsan_default_options()
{
#ifdef CRATELINE_TSAN_IGNORE_UNINSTRUMENTED
    return "suppressions=" CRATELINE_SOURCE_DIR "/tests/tsan.supp:ignore_noninstrumented_modules=1";
#else
    return "suppressions=" CRATELINE_SOURCE_DIR "/tests/tsan.supp";
#endif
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
