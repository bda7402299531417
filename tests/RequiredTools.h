#pragma once

// Tests that need something from outside the build (an X display, xdotool, qpdf, poppler-utils)
// are skipped where it is missing, unless DOVREL_REQUIRE_DESKTOP=1 says the setup is complete, as
// under scripts/test: there a missing display or tool is a broken setup, and the test fails.

#include <cstdlib>
#include <string_view>

inline bool ToolsAreRequired()
{
    const char* value = std::getenv("DOVREL_REQUIRE_DESKTOP");
    return value && std::string_view(value) == "1";
}

// In a Qt Test function or its initTestCase.
#define DOVREL_QSKIP_OR_FAIL(why)                                                                                      \
    do {                                                                                                               \
        if (ToolsAreRequired())                                                                                        \
            QFAIL(why);                                                                                                \
        QSKIP(why);                                                                                                    \
    } while (false)

// In a GoogleTest body or SetUp.
#define DOVREL_GTEST_SKIP_OR_FAIL(why)                                                                                 \
    do {                                                                                                               \
        if (ToolsAreRequired())                                                                                        \
            FAIL() << why;                                                                                             \
        GTEST_SKIP() << why;                                                                                           \
    } while (false)
