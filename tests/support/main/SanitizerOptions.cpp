// The sanitizers' defaults for every program the tests run, test binaries
// and the child processes they start alike, however they are started; the
// options given at run time (TSAN_OPTIONS, UBSAN_OPTIONS) come on top.

#if defined(__SANITIZE_THREAD__)
// The suppressions of reports inside Qt, whose own synchronisation the
// sanitizer cannot see (tests/tsan.supp).
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" CRATELINE_SOURCE_DIR "/tests/tsan.supp";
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
