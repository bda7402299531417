/*
 * Creates the QApplication first, then hands control to the start-up.
 */
#include "app/CTarnwickApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CTarnwickApp theApp;
    theApp.InitInstance();
    return 0;
}
