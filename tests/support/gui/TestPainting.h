#pragma once

// Painting a window makes Qt convert, scale and blur its pictures on image
// threads of its own, whose hand-over ThreadSanitizer cannot see (the
// distribution's Qt is not instrumented), so that it reports Qt alone. A test
// that paints starts with SKIP_PAINTING_UNDER_THREAD_SANITIZER(): it skips
// itself in that build, as the control kit's and the screens' tests stay out
// of it; the other builds run it.

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define CRATELINE_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CRATELINE_TEST_THREAD_SANITIZER 1
#endif
#endif

#ifdef CRATELINE_TEST_THREAD_SANITIZER
#define SKIP_PAINTING_UNDER_THREAD_SANITIZER()                                                     \
    GTEST_SKIP() << "Qt's image threads are out of ThreadSanitizer's sight"
#else
#define SKIP_PAINTING_UNDER_THREAD_SANITIZER()                                                     \
    do {                                                                                           \
    } while (false)
#endif
