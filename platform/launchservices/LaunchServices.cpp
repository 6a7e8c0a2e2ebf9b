/*
 * Decides from a folder's name and one folder inside it whether it is a bundle or an application;
 * the path and the item versions share the same helpers, so both give the same answer.
 */
#include "platform/launchservices/LaunchServices.h"

#include <QDir>
#include <QFileInfo>

namespace LaunchServices {

namespace {

bool hasFolder(const QString &path, const QString &inner)
{
    // False for a missing path and for a plain file called Contents.
    return QFileInfo(QDir(path).filePath(inner)).isDir();
}

// The part after the last dot is app, bundle or plugin, in any letter case.
bool hasBundleName(const QString &name)
{
    return name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".bundle"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".plugin"), Qt::CaseInsensitive);
}

bool hasApplicationName(const QString &name)
{
    return name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

} // namespace

bool isBundle(const QString &path)
{
    const QFileInfo info(path);
    // The inner folder is looked up last, when the name already fits.
    return info.isDir() && hasBundleName(info.fileName()) && hasFolder(path, QStringLiteral("Contents"));
}

bool isApplication(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && hasApplicationName(info.fileName()) && hasFolder(path, QStringLiteral("Contents/MacOS"));
}

bool isBundle(const FolderItem &item)
{
    // The null test comes first, ahead of the questions put to the item.
    return !item.isNull() && item.isFolder() && hasBundleName(item.name()) &&
           hasFolder(item.nativePath(), QStringLiteral("Contents"));
}

bool isApplication(const FolderItem &item)
{
    return !item.isNull() && item.isFolder() && hasApplicationName(item.name()) &&
           hasFolder(item.nativePath(), QStringLiteral("Contents/MacOS"));
}

} // namespace LaunchServices
