/*
 * Composes the activity log's lines out of separate WriteActivityLog calls, with the line feed as
 * a call of its own. The 200-byte limit therefore applies to each part, and a long path can't cost
 * the line its reason or its end. Paths, subjects and tails are escaped first, while leads and run
 * titles go in as given.
 */
#include "app/RunLog.h"

#include "app/ActivityLog.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace {

const QString kLineEnd = QStringLiteral("\n");

QString DateAndTime()
{
    const std::tm now = LocalTimeNow();
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &now);
    return QString::fromLatin1(text);
}

} // namespace

QString EscapedForLog(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            // Doubled so that a backslash followed by "n" in a name stays distinct from an escaped
            // line feed.
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            // Two hex digits, zero-padded: U+0007 becomes "\x07". A zero character becomes "\x00"
            // and so no longer ends the piece early.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

void LogRunStart(const QString& what, const QString& subject)
{
    // A missing or empty log has size 0 and gets no leading blank line.
    if (QFileInfo(ActivityLogPath()).size() > 0)
        WriteActivityLog(kLineEnd);
    WriteActivityLog(DateAndTime() + QStringLiteral("  ") + what);
    if (!subject.isEmpty())
        WriteActivityLog(EscapedForLog(subject));
    WriteActivityLog(kLineEnd);
}

void LogFileLine(const QString& lead, const QString& path, const QString& tail)
{
    WriteActivityLog(lead);
    WriteActivityLog(EscapedForLog(path));
    if (!tail.isEmpty())
        WriteActivityLog(EscapedForLog(tail));
    WriteActivityLog(kLineEnd);
}

void LogRunEnd(const QString& text)
{
    WriteActivityLog(QString(19, u'*') + text + QString(35, u'*'));
    WriteActivityLog(kLineEnd);
}

void LogNotSaved(const QList<NotSavedFile>& notSaved)
{
    for (const NotSavedFile& file : notSaved)
        LogFileLine(QStringLiteral("Not saved:   "), file.path, QStringLiteral(": ") + file.reason);
}

void LogSaved(const QStringList& saved)
{
    for (const QString& path : saved)
        LogFileLine(QStringLiteral("Saved:       "), path);
}

void LogRunOutcome(const QStringList& saved, const QList<NotSavedFile>& notSaved)
{
    LogSaved(saved);
    LogNotSaved(notSaved);
    // Only notSaved decides the closing line: with both lists empty the run still counts as
    // completed.
    LogRunEnd(notSaved.isEmpty() ? kRunCompleted : kRunCompletedUnsaved);
}
