#pragma once
// How many cycles a stress test runs: VANDREL_PIPELINE_STRESS_CYCLES when set,
// otherwise `underThreadSanitizer` in the ThreadSanitizer build and 150 in
// the others, where the races such a test looks for would go unseen anyway.
#include <cstdlib>

namespace vandrel::test {

inline int StressCycles(int underThreadSanitizer) {
    if (const char* text = std::getenv("VANDREL_PIPELINE_STRESS_CYCLES")) return std::atoi(text);
#if defined(__SANITIZE_THREAD__)
    return underThreadSanitizer;
#else
    (void)underThreadSanitizer;
    return 150;
#endif
}

}  // namespace vandrel::test
