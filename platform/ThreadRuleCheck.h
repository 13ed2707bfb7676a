// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>

// The thread rules that a broken caller would only show as a rare dropout
// or race on a user's machine (a blocking call on a real-time audio thread,
// main-thread work done elsewhere, two players rendering at once) are
// checked at run time in every build but the release ones (the CMake option
// SOLMIRA_THREAD_CHECKS), so that the tests fail loudly where they break.

namespace platform {

#ifdef SOLMIRA_THREAD_CHECKS
inline constexpr bool checksThreadRules = true;
#else
inline constexpr bool checksThreadRules = false;
#endif

// Aborts with "<operation> <broken>" on standard error unless `kept`, in the
// builds that check the thread rules; does nothing in the others.
inline void checkThreadRule(bool kept, const char* operation, const char* broken)
{
    if (checksThreadRules && !kept) {
        std::fprintf(stderr, "%s %s\n", operation, broken);
        std::abort();
    }
}

}
