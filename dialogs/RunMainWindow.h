#pragma once

// Constructs the main window (its splash included), runs it modally and returns when its modal
// loop ends; the program hands it to CTarnwickApp.
int RunMainWindow();
