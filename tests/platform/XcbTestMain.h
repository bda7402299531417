#pragma once

#include <QApplication>
#include <QTest>
#include <cstdio>

// The exit code by which ctest counts a test as skipped (SKIP_RETURN_CODE).
constexpr int kSkippedExitCode = 77;

// Main of a Qt Test that needs a real X display, where other programs can see its windows.
// Without a display the whole test is skipped.
#define DOVREL_XCB_TEST_MAIN(TestClass)                                          \
    int main(int argc, char* argv[])                                            \
    {                                                                           \
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {                           \
            std::puts("SKIP: no X display (run under xvfb-run)");               \
            return kSkippedExitCode;                                            \
        }                                                                       \
        qputenv("QT_QPA_PLATFORM", "xcb");                                      \
        QApplication application(argc, argv);                                   \
        TestClass test;                                                         \
        return QTest::qExec(&test, argc, argv);                                 \
    }
