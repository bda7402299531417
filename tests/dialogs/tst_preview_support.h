#pragma once

// What the Preview, viewer, save and completion-dialog tests share: the scratch environment of
// the main-window tests, scripted boxes and pickers, a recorded sleep, a KillOwnProcess that
// returns, an engine host whose clock moves one second per job (so every job writes into a
// workspace folder of its own), and the file list and Preview state set up afresh.

#include "tst_main_support.h"

#include "dialogs/CFileSave.h"
#include "dialogs/CPreview.h"
#include "dialogs/EngineGlobals.h"
#include "dialogs/GuiEngineHost.h"
#include "dialogs/SaveWorkflow.h"
#include "platform/Process.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/ScriptedPickers.h"
#include "platform/Shell.h"
#include "platform/Sleep.h"
#include "skin/BitmapButton.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QList>
#include <QTest>

#include <memory>
#include <mutex>

// The desktop host with a clock that moves on by one second for every job.
class OneSecondPerJobHost final : public EngineHost {
public:
    void ShowMessage(const std::string& text) override { m_gui.ShowMessage(text); }
    bool AskYesNo(const std::string& text) override { return m_gui.AskYesNo(text); }
    std::string TempFolder() override { return m_gui.TempFolder(); }
    std::tm LocalTime() override
    {
        std::tm t{};
        t.tm_hour = 10;
        t.tm_min = m_nJobs / 60;
        t.tm_sec = m_nJobs % 60;
        t.tm_mday = 1;
        t.tm_mon = 5;
        t.tm_year = 124;
        ++m_nJobs;
        return t;
    }

private:
    GuiEngineHost m_gui;
    int m_nJobs = 0;
};

// Single colours of the step buttons' looks, to tell which picture a button shows.
inline constexpr QRgb kNextActive = qRgb(10, 200, 10);
inline constexpr QRgb kNextInactive = qRgb(100, 100, 100);
inline constexpr QRgb kBackActive = qRgb(10, 10, 200);
inline constexpr QRgb kBackInactive = qRgb(150, 150, 150);

class PreviewTestKit {
public:
    PreviewTestKit()
    {
        m_env.MakeBitmap("nextfile-a.bmp", kNextActive);
        m_env.MakeBitmap("nextfile-d.bmp", kNextInactive);
        m_env.MakeBitmap("backfile-a.bmp", kBackActive);
        m_env.MakeBitmap("backfile-d.bmp", kBackInactive);
        g_pEngineHost = &m_host;
        SetSleepFunction([this](int ms) {
            {
                std::lock_guard lock(m_mutex);
                m_sleeps += ms;
            }
            if (onSleep)
                onSleep(ms);
        });
        SetKillOwnProcessHook([this] { OnKill(); });
        SetShellOpenFunction([this](const QString& file, const QString& parameters) {
            m_shellCalls += file + ' ' + parameters;
            return true;
        });
        ResetState();
    }

    ~PreviewTestKit()
    {
        SetKillOwnProcessHook({});
        SetSleepFunction({});
        SetShellOpenFunction({});
        g_pEngineHost = nullptr;
    }

    MainTestEnvironment& Env() { return m_env; }
    ScriptedMessageBoxes& Boxes() { return *m_boxes; }
    ScriptedPickers& Picks() { return *m_pickers; }

    // Forgets the boxes, pickers, sleeps and kills seen so far and sets every piece of Preview
    // and save state back to how a fresh program has it.
    void ResetState()
    {
        // The old services go first: each uninstalls itself as it goes.
        m_boxes.reset();
        m_pickers.reset();
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        m_pickers = std::make_unique<ScriptedPickers>();
        {
            std::lock_guard lock(m_mutex);
            m_sleeps.clear();
        }
        m_nKills = 0;
        m_shellCalls.clear();
        onKill = {};
        onSleep = {};
        g_arrWorkFiles.clear();
        g_strOutputPath.clear();
        g_bSaveMode = 0;
        g_strDestFolder.clear();
        g_nLastDeleteResult = 0;
    }

    QList<int> Sleeps()
    {
        std::lock_guard lock(m_mutex);
        return m_sleeps;
    }
    int Kills() const { return m_nKills; }
    // Every shell start: the file, a space and the parameters.
    QStringList ShellCalls() const { return m_shellCalls; }

    // Source files of DamagedPdf(pages) in the scratch folder.
    QStringList MakeSources(const QStringList& names, int pages = 3)
    {
        QStringList paths;
        for (const QString& name : names)
            paths += m_env.MakeFile(name, DamagedPdf(pages));
        return paths;
    }

    // The file list of a Repair of these paths: the first node current.
    static void SetFileList(const QStringList& paths)
    {
        ReleaseFileList();
        FileNode* head = nullptr;
        FileNode** link = &head;
        for (const QString& path : paths) {
            *link = new FileNode{path, head ? 0 : 1, nullptr};
            link = &(*link)->pNext;
        }
        g_pFileList = head;
        g_nFileCount = int(paths.size());
    }

    // What a Kill does beyond being counted: tests that must let a held job end set this.
    std::function<void()> onKill;
    // Runs on the sleeping thread after each sleep is counted; set between runs only.
    std::function<void(int)> onSleep;

private:
    void OnKill()
    {
        ++m_nKills;
        if (onKill)
            onKill();
    }

    MainTestEnvironment m_env;
    OneSecondPerJobHost m_host;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedPickers> m_pickers;
    std::mutex m_mutex;
    QList<int> m_sleeps;
    int m_nKills = 0;
    QStringList m_shellCalls;
};

// The colour a button shows (its hover picture stands for every state when it has no other).
inline QRgb LookOf(const BitmapButton* button)
{
    return button->HoverPicture().isNull() ? 0 : button->HoverPicture().pixel(0, 0) | 0xff000000;
}

inline QString TextOf(const QWidget* dialog, int id)
{
    const auto* label = dialog->findChild<const QLabel*>(QString::number(id));
    return label ? label->text() : QStringLiteral("<no control %1>").arg(id);
}

inline QByteArray ReadFile(const QString& path)
{
    return MainTestEnvironment::ReadBytes(path);
}

inline bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// Handles events until done() holds or five seconds have passed; returns done(). Unlike QTRY_*,
// it also handles events posted while a paint is handled (the Preview's switch posts some).
template <typename Predicate> bool WaitFor(Predicate done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QTest::qSleep(2);
    }
    return done();
}

inline QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}
