#pragma once

// What the repair engine needs from the desktop program: its boxes and its overwrite question are
// shown by the user-interface thread through the message-box service while the worker waits, the
// temporary folder and the local time come from the platform layer.

#include "repair/EngineHost.h"

class GuiEngineHost final : public EngineHost {
public:
    // A plain OK box with the exclamation icon, captioned g_strMsgCaption like every box.
    void ShowMessage(const std::string& text) override;
    // Yes/No with the question icon, captioned g_strMsgCaption.
    bool AskYesNo(const std::string& text) override;
    // The password question, for a source no password is kept for (or whose kept one was
    // refused), unless it was cancelled before; the typed password is kept for the run.
    bool AskPassword(const std::string& source, bool refused, std::string& password) override;
    std::string TempFolder() override;
    std::tm LocalTime() override;
};

// The desktop program's host, installed as g_pEngineHost unless another host is installed.
void InstallGuiEngineHost();
