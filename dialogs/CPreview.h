#pragma once

// The Preview window: shows each repaired copy of the chosen files in one of two embedded viewers,
// steps through the file list (each step repairs the new current file through the Analysis
// dialog) and offers the two save commands. The main window constructs it and runs it with exec();
// it returns only through Back (Cancel result) or the standard dialog endings, every other way out
// ends the program.
//
// Files: CPreview.cpp (set-up and commands), CPreviewViewers.cpp (the two viewers and the switch
// between documents), CPreviewInput.cpp (the keyboard and mouse filter), CPreviewReading.cpp
// (the page number, the zoom and page keys, and the viewer following the window's size).

#include "skin/CSkinnedDialog.h"

#include <QRect>
#include <QString>

class BitmapButton;
class CExplorer1;
class PreviewInputFilter;
class CTransparentStatic;
class QLabel;
class QMenuBar;

class CPreview : public CSkinnedDialog {
    Q_OBJECT
public:
    explicit CPreview(QWidget* parent = nullptr);
    ~CPreview() override;

    // The viewer operations; public so the tests can drive a switch step by step.
    void PlaceViewers();
    void ShowFirstDocument();
    void RequestSwitch(const QString& newFile);
    void CompleteSwitch();
    void OnNavigateComplete();
    void BlankViewers();
    // Completes at once any navigation still loading, so every shown file is recorded.
    void StopNavigations();
    // Before the program ends: the viewers let their copies go, and the workspace is cleaned.
    void CleanWorkspaceForExit();
    // Files handed to the program while this window is open join the end of the file list, as
    // they join the main window's rows. While a worker runs (its dialog in front), which reads the
    // list, they wait, and join once this window is in front again.
    void JoinFileList(const QStringList& paths);

    CExplorer1* ViewerA() const { return m_viewerA; }
    CExplorer1* ViewerB() const { return m_viewerB; }
    // The viewer placed to show the document (the other one is hidden).
    CExplorer1* ShownViewer() const { return m_pShownViewer; }
    // Viewer A shows the document, or is about to once the switch under way completes.
    bool ViewerAChosen() const { return m_bViewerA; }
    // The workspace file shown (or shown last).
    QString PreviewFile() const { return m_strPreviewFile; }
    // The 1-based position of the current file in the list.
    int FileNumber() const { return m_nFileNumber; }
    // Next File and Back File act (and show their active looks).
    bool NextFileActive() const { return m_bNextFileActive; }
    bool BackFileActive() const { return m_bBackFileActive; }

signals:
    // Back is taking the user to the main window: it is to show itself now, before this window
    // goes.
    void ReturningToMainWindow();

public slots:
    void OnNextFile();
    void OnBackFile();
    void OnGoToPreviousStep();
    void PreviewExit();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewInputFilter;

    void CreateControls();
    void SetUpButtons();
    void OnInitDialog();
    void ShowFileNumbers();
    void LayOutNumberRow();
    void UpdateStepButtons();
    void SetNextFileLook();
    void SetBackFileLook();
    void LetTabStopAt(BitmapButton* button, bool active);
    void RunAnalysisStep();
    void PlaceViewer(CExplorer1* viewer, bool shown);
    void TakeWindowRect();
    void InstallInputFilter();
    void SetUpReadingKeys();
    void ShowPageNumber();
    void PaintViewerGround();

    BitmapButton* m_btnOpen = nullptr;
    BitmapButton* m_btnToolSaveCurrent = nullptr;
    BitmapButton* m_btnToolSaveAll = nullptr;
    BitmapButton* m_btnHelp = nullptr;
    BitmapButton* m_btnAboutUs = nullptr;
    BitmapButton* m_btnExit = nullptr;
    BitmapButton* m_btnBackFile = nullptr;
    BitmapButton* m_btnNextFile = nullptr;
    BitmapButton* m_btnBack = nullptr;
    BitmapButton* m_btnSaveCurrent = nullptr;
    BitmapButton* m_btnSaveAll = nullptr;
    CTransparentStatic* m_lblSourceFile = nullptr;
    CTransparentStatic* m_lblFileNumber = nullptr;
    QLabel* m_lblFileCount = nullptr;
    QLabel* m_lblNumberCaption = nullptr;
    QLabel* m_lblSlash = nullptr;
    QLabel* m_lblPage = nullptr;
    QMenuBar* m_menu = nullptr;
    CExplorer1* m_viewerA = nullptr;
    CExplorer1* m_viewerB = nullptr;
    CExplorer1* m_pShownViewer = nullptr;

    bool m_bInitialised = false;
    int m_nFileNumber = 1;
    bool m_bNextFileActive = false;
    bool m_bBackFileActive = false;
    bool m_bViewerA = false;
    QString m_strPreviewFile;
    QRect m_rcPreview; // the outer rectangle in client coordinates
    int m_bSwitchPending = 0;
    QString m_strPendingFile;
    QStringList m_waitingFiles; // handed over while a worker ran
    PreviewInputFilter* m_inputFilter = nullptr;
};

// The open Preview, which the save commands own their questions to.
inline CPreview* g_pPreviewDlg = nullptr;
