#include "platform/launchservices/LaunchServices.h"

#include <QDir>
#include <QFileInfo>

namespace LaunchServices {

namespace {

bool hasFolder(const QString &path, const QString &inner)
{
    return QFileInfo(QDir(path).filePath(inner)).isDir();
}

} // namespace

bool isBundle(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        return false;
    }
    const QString suffix = info.fileName().section(QLatin1Char('.'), -1).toLower();
    if (!info.fileName().contains(QLatin1Char('.'))) {
        return false;
    }
    if (suffix != QLatin1String("app") && suffix != QLatin1String("bundle") && suffix != QLatin1String("plugin")) {
        return false;
    }
    return hasFolder(path, QStringLiteral("Contents"));
}

bool isApplication(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || !info.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
        return false;
    }
    return hasFolder(path, QStringLiteral("Contents/MacOS"));
}

} // namespace LaunchServices
