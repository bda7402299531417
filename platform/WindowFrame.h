#pragma once

#include <Qt>

// The frame of a window that cannot be resized: a caption with the window menu and a close box,
// a minimise box when asked, never a maximise or help box. A Qt::Window has its own place in the
// task bar; a Qt::Dialog stays with the window that owns it.
Qt::WindowFlags FixedWindowFrame(Qt::WindowType type, bool minimiseBox);

// The frame of a window the user may resize: as above, with a minimise and a maximise box.
Qt::WindowFlags ResizableWindowFrame(Qt::WindowType type);
