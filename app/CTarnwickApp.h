#pragma once

#include "app/AppState.h"
#include "platform/UserLock.h"

#include <functional>

struct CommandLineSwitches;

// The application object of Dovrel_Pdf: all of the start-up, then the main window.
class CTarnwickApp {
public:
    // runMainWindow constructs the main window (its splash included), runs it modally and
    // returns when its modal loop ends. The program hands it in, so that this library never
    // depends on the windows built on top of it.
    explicit CTarnwickApp(std::function<int()> runMainWindow) : m_runMainWindow(std::move(runMainWindow)) {}

    // Reads the settings, refuses to run beside another copy, keeps the automation registration
    // up to date and runs the main window modally. Returns when the program is to end (exit code 0);
    // most ways out of the main window end the process before that. Needs the QApplication.
    void InitInstance();

private:
    // True when a copy of the program runs already (it holds the user's lock, or a window of it
    // exists); the files are then handed to it (without them, the user is told it runs), and its
    // window is brought to the front.
    bool RefuseSecondCopy(const QStringList& files);
    // Carries out the registration switches; false when the program ends here.
    bool ProcessAutomationSwitches(const CommandLineSwitches& switches);

    std::function<int()> m_runMainWindow;
    // Held from start-up until the process ends; the ways out that end it at once release it too.
    UserLock m_copyLock{g_szSingleCopyName};
};
