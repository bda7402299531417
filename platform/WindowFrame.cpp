#include "platform/WindowFrame.h"

Qt::WindowFlags FixedWindowFrame(Qt::WindowType type, bool minimiseBox)
{
    // Without CustomizeWindowHint Qt adds the boxes it thinks a window of that type wants, a
    // maximise box included, and window managers draw it on a window that cannot grow.
    Qt::WindowFlags flags =
        type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimiseBox)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

Qt::WindowFlags ResizableWindowFrame(Qt::WindowType type)
{
    return FixedWindowFrame(type, true) | Qt::WindowMaximizeButtonHint;
}
