/*
 * Builds the menu bar and finds its items again by command id, which the items carry as their
 * object name in decimal digits.
 */
#include "dialogs/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

void AddItem(QMenu* menu, int commandId, const QString& text)
{
    QAction* item = menu->addAction(text);
    // This is the key MenuItem() searches by: 32771 is stored as the text "32771".
    item->setObjectName(QString::number(commandId));
    item->setData(commandId);
}

} // namespace

QMenuBar* CreateMenu135(QWidget* owner)
{
    auto* menuBar = new QMenuBar(owner);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    AddItem(file, ID_FILE_SELECTSOURCEFILE, QStringLiteral("&Select Source File"));
    AddItem(file, ID_FILE_SAVECURRENTFILE, QStringLiteral("Save &Current File"));
    AddItem(file, ID_FILE_SAVEALLFILE, QStringLiteral("Save &All  File"));
    AddItem(file, ID_FILE_VIEWLOG, QStringLiteral("&View Log"));
    AddItem(file, ID_FILE_EXIT, QStringLiteral("E&xit"));
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    AddItem(help, ID_HELP_ABOUTUS, QStringLiteral("&About Us"));
    AddItem(help, ID_HELP_CONTENTS, QStringLiteral("&Contents"));
    return menuBar;
}

QAction* MenuItem(const QMenuBar* menu, int commandId)
{
    // The search goes down through all descendants, which it must, as each action is a child of
    // its QMenu and not of the bar.
    return menu->findChild<QAction*>(QString::number(commandId));
}
