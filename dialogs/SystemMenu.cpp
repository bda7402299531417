#include "dialogs/SystemMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

QAction* AppendAboutToSystemMenu(QWidget* dialog)
{
    if (dialog->windowFlags() & Qt::WindowMinimizeButtonHint) {
        auto* minimize = new QAction(QStringLiteral("Mi&nimize"), dialog);
        QObject::connect(minimize, &QAction::triggered, dialog, &QWidget::showMinimized);
        dialog->addAction(minimize);
    }
    auto* close = new QAction(QStringLiteral("&Close"), dialog);
    QObject::connect(close, &QAction::triggered, dialog, &QWidget::close);
    dialog->addAction(close);

    auto* separator = new QAction(dialog);
    separator->setSeparator(true);
    dialog->addAction(separator);

    auto* about = new QAction(QStringLiteral("&About Dovrel For Adobe PDF."), dialog);
    about->setObjectName(QString::number(IDM_ABOUTBOX));
    about->setData(IDM_ABOUTBOX);
    dialog->addAction(about);

    // A right click on the background opens the dialog's actions as a menu; Alt+Space opens the
    // same menu at the window's top-left corner, where the window menu would drop down.
    dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* windowMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), dialog);
    QObject::connect(windowMenuKey, &QShortcut::activated, dialog,
                     [dialog] { QMenu::exec(dialog->actions(), dialog->mapToGlobal(QPoint(0, 0)), nullptr, dialog); });
    return about;
}
