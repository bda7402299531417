/*
 * Builds the About box in code and runs it modally. The constructor creates the controls, loads
 * the skin picture, then sets icon, title and text. That order matters: OnInitDialog finds the
 * text box by the id CreateControls gave it and uses it at once. Each link button holds its target
 * in its click handler, which passes it to OpenLink.
 */
#include "dialogs/CAboutDlg.h"

#include "app/AppState.h"
#include "dialogs/AppIcon.h"
#include "dialogs/SystemMenu.h"
#include "platform/Shell.h"
#include "skin/CURLLinkButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The maker's addresses and notice line.
const QString kWebsite1 = QStringLiteral("www.dovrel.example");
const QString kWebsite2 = QStringLiteral("www.dovrel-pdf.example");
const QString kSalesMail = QStringLiteral("sales@dovrel.example");
const QString kSupportMail = QStringLiteral("support@dovrel.example");
const QString kNoticeLine = QStringLiteral("Copyright \u00A9 Dovrel Software. All rights reserved.");
const QString kAboutText = QStringLiteral("Rebuilds damaged PDF documents as new files;\n"
                                          "the damaged originals are never changed.");

// An id must be unique within the dialog for ControlById to find the right control; the text box
// is the one looked up this way here.
enum AboutControl {
    IDC_WEBSITE1 = 1026,
    IDC_WEBSITE2 = 1027,
    IDC_SALES = 1028,
    IDC_SUPPORT = 1029,
    IDC_ABOUT_TEXT = 1030,
    IDC_ABOUT_OK = 1031,
};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinnedDialog(parent)
{
    CreateControls();
    LoadSkin(BmpPath(QStringLiteral("AboutUs.bmp")));
    OnInitDialog();
}

void CAboutDlg::CreateControls()
{
    SetDialogSizeDlu(264, 188);

    auto* icon = new QLabel(this);
    PlaceDlu(icon, 235, 17, 20, 20);
    // Placed first, because the pixmap is asked for at the label's current size.
    icon->setPixmap(LoadAppIcon().pixmap(icon->size()));

    // The dialog is each label's parent and deletes it, so no pointer is kept.
    const auto addLabel = [this](const QString& text, int x, int y, int w, int h) {
        PlaceDlu(new QLabel(text, this), x, y, w, h);
    };
    addLabel(QStringLiteral("Version 1.0"), 157, 38, 73, 8);
    addLabel(kNoticeLine, 94, 52, 167, 10);
    addLabel(QStringLiteral("Websites :"), 95, 69, 35, 8);

    // Caption and target differ for mail: the button shows the bare address but opens it with
    // "mailto:" in front. The click handler captures link and target by value, since these locals
    // are gone by the time a click comes.
    const auto addLink = [this](int id, const QString& caption, const QString& target, int x, int y) {
        auto* link = new CURLLinkButton(caption, this);
        SetControlId(link, id);
        PlaceDlu(link, x, y, 112, 11);
        connect(link, &QPushButton::clicked, this, [this, link, target] { OpenLink(link, target); });
    };
    addLink(IDC_WEBSITE1, kWebsite1, kWebsite1, 134, 68);
    addLink(IDC_WEBSITE2, kWebsite2, kWebsite2, 134, 81);
    addLabel(QStringLiteral("Sales       :"), 94, 98, 35, 8);
    addLink(IDC_SALES, kSalesMail, QStringLiteral("mailto:") + kSalesMail, 134, 97);
    addLabel(QStringLiteral("Support   :"), 93, 113, 35, 8);
    addLink(IDC_SUPPORT, kSupportMail, QStringLiteral("mailto:") + kSupportMail, 134, 113);

    auto* text = new QPlainTextEdit(this);
    SetControlId(text, IDC_ABOUT_TEXT);
    PlaceDlu(text, 92, 130, 167, 24);
    // Multi-line and read-only, scrolled sideways by the caret only: no scroll bars.
    text->setReadOnly(true);
    // Lines break only at the newline in the text itself, however narrow the box.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->document()->setDocumentMargin(2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDC_ABOUT_OK);
    PlaceDlu(ok, 139, 158, 51, 14);
    // OK ends the box the way its Cancel command does.
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
}

void CAboutDlg::OnInitDialog()
{
    AppendAboutToSystemMenu(this); // choosing it in the About box itself does nothing
    setWindowIcon(LoadAppIcon());
    setWindowTitle(g_szAppTitle);
    ControlById<QPlainTextEdit>(IDC_ABOUT_TEXT)->setPlainText(kAboutText);
}

// The link turns visited whatever came of the opening, as ShellOpen's outcome is not looked at.
void CAboutDlg::OpenLink(CURLLinkButton* link, const QString& target)
{
    ShellOpen(target); // a target that cannot be opened is not reported
    link->SetVisited();
}

// exec returns only once the box is closed, so the dialog can live on the stack. It is destroyed
// on return and leaves its parent's children then, so owner does not delete it a second time.
void ShowAboutBox(QWidget* owner)
{
    CAboutDlg about(owner);
    about.exec();
}
