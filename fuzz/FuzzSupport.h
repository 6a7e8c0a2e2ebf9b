#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// What every fuzz target sets up once before its first input: the offscreen platform, an
// application object (Qt's image plug-ins and text codecs want one) and a scratch folder for the
// inputs that the code under test only takes as files.
namespace fuzzsupport
{

inline QTemporaryDir &scratch()
{
    static QTemporaryDir *dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/orvane-fuzz-XXXXXX"));
    return *dir;
}

inline void startApplication(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir home;
    setenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    // The application object lives for the whole run; libFuzzer never returns to main.
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    scratch();
}

// Writes the input to name inside the scratch folder and gives the file's path.
inline QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    return path;
}

} // namespace fuzzsupport
