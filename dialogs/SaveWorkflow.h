#pragma once

// The Preview's two save commands. Each asks for a destination folder and runs the File Saving
// dialog, which repairs the source files again, in save mode, straight into that folder.

#include <QString>

// Saves the file the Preview stands on, then returns to the Preview.
void SaveCurrentFile();

// Saves every file of the list; at the end of the run the program ends, so in practice this
// does not return once the run has started.
void SaveAllFiles();

// Asks for the destination folder (owner: the Preview). Returns it ending with "/", or "" when
// the user cancelled or the folder does not exist (then after saying so). The picker opens in
// the last destination or the home folder, never in a folder of the sources.
QString ChooseDestination();

// The destination folder of the save run without its final "/" ("/out/" gives "/out").
QString DestinationFolderText();
