/*
 * Finds the folder the program reads its resources from: a path set by override wins, otherwise
 * one derived from the executable, and a missing folder throws.
 */
#include "platform/framework/Resources.h"

#include "platform/framework/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace resources
{

namespace
{

std::mutex overrideMutex;
// Callers hold overrideMutex while using the returned reference, since it is the shared string
// itself.
QString &overridePath()
{
    static QString path;
    return path;
}

QString programFolder()
{
    // /proc/self/exe names the running program even before an application object exists.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

void setResourcesFolderOverride(const QString &path)
{
    std::lock_guard lock(overrideMutex);
    overridePath() = path;
}

FolderItem resourcesFolder()
{
    QString path;
    {
        std::lock_guard lock(overrideMutex);
        path = overridePath();
    }
    if (path.isEmpty()) {
        // A program in /opt/app/bin gives /opt/app/Resources.
        path = QDir::cleanPath(programFolder() + QStringLiteral("/../Resources"));
    }
    FolderItem folder(path);
    if (!folder.isFolder()) {
        throw IOException("The resources folder is missing: " + path.toStdString());
    }
    return folder;
}

} // namespace resources
