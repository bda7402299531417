#pragma once

#include "tests/RequiredTools.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

// The exit code by which ctest counts a test as skipped (SKIP_RETURN_CODE).
constexpr int kSkippedExitCode = 77;

// Main of a Qt Test that needs a real X display, where other programs can see its windows.
// Without a display the whole test is skipped, or fails where the display is required.
#define DOVREL_XCB_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {                                                                  \
            const bool required = ToolsAreRequired();                                                                  \
            std::printf("%s: no X display (ctest runs it on one of its own, tests/own-display)\n",                     \
                        required ? "FAIL" : "SKIP");                                                                   \
            return required ? 1 : kSkippedExitCode;                                                                    \
        }                                                                                                              \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                                             \
        QApplication application(argc, argv);                                                                          \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
