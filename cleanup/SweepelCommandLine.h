#pragma once

#include <QString>

// What Sweepel takes from its command line: "<program> <file> <folder>", split at every space
// (U+0020) and nowhere else; quotes and tabs are ordinary characters, two spaces in a row give an
// empty token.
struct SweepelCommandLine {
    int nTokenCount = 0; // tokens reached, the program path included, at most 3
    QString strFile;     // token 2
    QString strFolder;   // token 3
    // A token after the folder, or a path over 259 characters: the starter's paths did not
    // arrive whole, and acting on a cut path could delete the wrong file.
    bool bCut = false;
};

SweepelCommandLine SplitSweepelCommandLine(const QString& commandLine);
