#include "dialogs/GuiEngineHost.h"

#include "app/AppState.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/UiThreadCall.h"
#include "platform/FileOps.h"
#include "platform/MessageBoxes.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include "core/OutputFile.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The box belongs to the window the user works in; it is looked up, and shown, on the
// user-interface thread, while a calling worker waits for the answer.
MsgResult ShowOnUiThread(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons)
{
    MsgResult result = MsgResult::Cancel;
    RunOnUiThread(
        qApp, [&] { result = MessageBoxes().Show(QApplication::activeModalWidget(), text, caption, icon, buttons); });
    return result;
}

// Ended at once during a job, the program takes the job's unfinished output with it, and the
// workspace folder made for it when that is left empty.
void RemoveUnfinishedOutput()
{
    const char* pending = OutputFile::PendingTemporary();
    if (!pending)
        return;
    const QString folder = QFileInfo(QString::fromLocal8Bit(pending)).path();
    OutputFile::RemovePendingTemporary();
    if (!g_bSaveMode)
        RemoveEmptyFolder(folder);
}

} // namespace

void GuiEngineHost::ShowMessage(const std::string& text)
{
    ShowOnUiThread(QString::fromStdString(text), g_strMsgCaption, MsgIcon::Exclamation, MsgButtons::Ok);
}

bool GuiEngineHost::AskYesNo(const std::string& text)
{
    return ShowOnUiThread(QString::fromStdString(text), g_strMsgCaption, MsgIcon::Question, MsgButtons::YesNo)
           == MsgResult::Yes;
}

std::string GuiEngineHost::TempFolder()
{
    return ::TempFolder().toStdString();
}

std::tm GuiEngineHost::LocalTime()
{
    return LocalTimeNow();
}

void InstallGuiEngineHost()
{
    static GuiEngineHost host;
    // Whichever host serves the jobs, the ended process takes the unfinished one's output along.
    [[maybe_unused]] static const bool endStepAdded = (AddEndStep(RemoveUnfinishedOutput), true);
    if (!g_pEngineHost)
        g_pEngineHost = &host;
}
