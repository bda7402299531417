/*
 * Gives a test its own folder and lets it change environment variables without affecting later
 * tests. Set and Unset first call Save, which keeps the value from before the first change. The
 * destructor writes those values back, after which the QTemporaryDir member removes the folder.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A scratch folder plus environment variables that are put back when the test ends.
class TempEnvironment {
public:
    ~TempEnvironment()
    {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            // An empty optional means the variable was not set at all, which differs from being
            // set to an empty text.
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    // A folder below the scratch folder, created on first use.
    QString Folder(const QString& name) const
    {
        const QString path = m_dir.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }

    void Set(const char* name, const QString& value)
    {
        Save(name);
        qputenv(name, value.toUtf8());
    }

    void Unset(const char* name)
    {
        Save(name);
        qunsetenv(name);
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // The folder must exist already, which Folder sees to; earlier content is replaced.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void Save(const char* name)
    {
        // Only the first change is recorded: after Unset and then Set of one name, a second save
        // would keep the unset state.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
