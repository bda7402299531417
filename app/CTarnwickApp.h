#pragma once

struct CommandLineSwitches;

// The application object of Dovrel_Pdf: all of the start-up, then the main window.
class CTarnwickApp {
public:
    // Reads the settings, refuses to run beside another copy, keeps the automation registration
    // up to date and runs the main window modally. Returns when the program is to end (exit code 0);
    // most ways out of the main window end the process before that. Needs the QApplication.
    void InitInstance();

private:
    // True when a window of a running copy exists; the user has then been told so.
    bool RefuseSecondCopy();
    // Carries out the registration switches; false when the program ends here.
    bool ProcessAutomationSwitches(const CommandLineSwitches& switches);
};
