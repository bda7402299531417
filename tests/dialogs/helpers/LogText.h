#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// The activity log with the date and time that open each run replaced by "<time>", so a whole log
// compares byte for byte.
inline QByteArray WithoutTimes(const QByteArray& log)
{
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "),
                                         QRegularExpression::MultilineOption);
    return QString::fromUtf8(log).replace(time, QStringLiteral("<time>  ")).toUtf8();
}

inline QString WithoutTimes(const QString& log)
{
    return QString::fromUtf8(WithoutTimes(log.toUtf8()));
}
