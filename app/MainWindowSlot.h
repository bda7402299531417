#pragma once

// Constructs the main window (its splash included), runs it modally and returns when its modal
// loop ends. Defined by the window code that owns the main window.
int RunMainWindow();
