/*
 * Splits the raw command line into the file and folder paths, and flags input that cannot be taken
 * as whole.
 */
#include "cleanup/SweepelCommandLine.h"

#include <QStringList>

namespace {
// Each path fits a buffer of 260 characters, its terminating zero included.
constexpr qsizetype kMaxPathLength = 259;
} // namespace

SweepelCommandLine SplitSweepelCommandLine(const QString& commandLine)
{
    SweepelCommandLine result;
    if (commandLine.isEmpty())
        return result;
    const QStringList tokens = commandLine.split(' ');
    result.nTokenCount = int(qMin<qsizetype>(tokens.size(), 3));
    if (result.nTokenCount >= 2)
        result.strFile = tokens[1];
    if (result.nTokenCount == 3)
        result.strFolder = tokens[2];
    // Tests the uncapped token count: "prog /a b.pdf /tmp" has four tokens, so strFile is only
    // "/a" and bCut is set.
    result.bCut =
        tokens.size() > 3 || result.strFile.size() > kMaxPathLength || result.strFolder.size() > kMaxPathLength;
    return result;
}
