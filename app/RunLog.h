#pragma once

// The lines of the activity log, each written in pieces through WriteActivityLog: a run's first
// line with its date and time, a line per file, and the line that closes a run. Every line ends
// with a line feed; a blank line parts one run from the one before.

#include <QList>
#include <QString>
#include <QStringList>

// A file of a save run that was not written, and why.
struct NotSavedFile {
    QString path;
    QString reason;
};

// The closing lines of a save run.
inline const QString kRunCompleted = QStringLiteral(" Repairing Completed successfully");
inline const QString kRunCompletedUnsaved = QStringLiteral(" Repairing Completed with unsaved files");
inline const QString kRunAborted = QStringLiteral(" Repairing aborted");
// The Analysis of a file stopped by the user; the Preview shows what was rebuilt so far.
inline const QString kAnalysisStopped = QStringLiteral(" Analysis stopped");

// "2026-12-16 09:31:02  " then what, and subject (a path, escaped) when given.
void LogRunStart(const QString& what, const QString& subject = {});

// lead, the path (escaped), then tail: "1-   /in/a.pdf", "Not saved:   /in/b.pdf: reason".
void LogFileLine(const QString& lead, const QString& path, const QString& tail = {});

// Nineteen asterisks, the text, thirty-five asterisks.
void LogRunEnd(const QString& text);

// A line per file not written: "Not saved:   /in/b.pdf: reason".
void LogNotSaved(const QList<NotSavedFile>& notSaved);

// A line per file written: "Saved:       /out/a.pdf".
void LogSaved(const QStringList& saved);

// The files written, those not written, then the line that says whether the run completed with
// all its files.
void LogRunOutcome(const QStringList& saved, const QList<NotSavedFile>& notSaved);

// A path or reason as one line of the log: a line break, a tab or another control character, and
// the backslash that starts such an escape, become backslash escapes ("\n", "\t", "\x1b", "\\").
QString EscapedForLog(const QString& text);
