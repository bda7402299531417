#include "dialogs/GuiEngineHost.h"

#include "app/AppState.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/TypedPasswords.h"
#include "dialogs/UiThreadCall.h"
#include "platform/FileOps.h"
#include "platform/MessageBoxes.h"
#include "platform/PasswordQuestion.h"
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

bool GuiEngineHost::AskPassword(const std::string& source, bool refused, std::string& password)
{
    if (Passwords().Declined(source))
        return false;
    if (!refused) {
        password = Passwords().For(source);
        if (!password.empty())
            return true;
    }
    const QString name = QFileInfo(QString::fromStdString(source)).fileName();
    const QString text =
        refused ? QStringLiteral("The password does not open \"%1\".\nType its password again:")
                : QStringLiteral("\"%1\" is encrypted with a password.\nType it to recover all of the file:");
    std::optional<QString> typed;
    RunOnUiThread(qApp,
                  [&] { typed = AskForPassword(QApplication::activeModalWidget(), text.arg(name), g_strMsgCaption); });
    if (!typed) {
        Passwords().Decline(source);
        return false;
    }
    password = typed->toStdString();
    typed->fill(QChar(0));
    Passwords().Keep(source, password);
    return true;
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
