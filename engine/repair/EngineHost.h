#pragma once

#include <ctime>
#include <string>

// What a repair job needs from its surroundings. The GUI, the command line and the tests each
// provide one and hand it to PDF_Repair::RepairFile.
struct EngineHost {
    virtual ~EngineHost() = default;
    // A plain notice with an OK button and the exclamation icon; returns once it is dismissed.
    virtual void ShowMessage(const std::string& text) = 0;
    // The system-modal overwrite question; true when the answer is Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The user's temporary folder, ending with "/"; "" when it cannot be found.
    virtual std::string TempFolder() = 0;
    // The current local time.
    virtual std::tm LocalTime() = 0;
    // The password of the encrypted `source`, which the job's own password (if any) does not
    // open; `refused` when a password was tried. True with it in `password`; false when the
    // host has none to give, as a host that cannot ask has not.
    virtual bool AskPassword(const std::string& source, bool refused, std::string& password)
    {
        (void)source;
        (void)refused;
        (void)password;
        return false;
    }
};
