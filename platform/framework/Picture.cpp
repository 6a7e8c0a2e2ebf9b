/*
 * Makes blank images and keeps a process-wide cache of pictures loaded by name from the resources
 * folder. Only successful loads are stored, so a missing picture is looked for again on the next
 * call. The cache has no lock, so its users must not overlap between threads.
 */
#include "platform/framework/Picture.h"

#include "platform/framework/Resources.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace
{

QHash<QString, std::shared_ptr<Picture>> &namedPictures()
{
    static QHash<QString, std::shared_ptr<Picture>> pictures;
    return pictures;
}

} // namespace

Picture::Picture(int width, int height)
    : m_image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage has undefined pixels until it is filled.
    m_image.fill(Qt::transparent);
}

std::shared_ptr<Picture> Picture::named(const QString &name)
{
    auto &pictures = namedPictures();
    const auto found = pictures.constFind(name);
    if (found != pictures.constEnd()) {
        return found.value();
    }
    // Only plain names are looked up, so a name can never lead out of the resources folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        return {};
    }
    QString path;
    try {
        path = resources::resourcesFolder().child(name + QStringLiteral(".png")).nativePath();
    } catch (const std::exception &) {
        return {};
    }
    QImage image(path);
    if (image.isNull()) {
        return {};
    }
    auto picture = std::make_shared<Picture>(image);
    pictures.insert(name, picture);
    return picture;
}

void Picture::forgetNamed()
{
    // Drops only the cache's references; pictures still held elsewhere stay valid.
    namedPictures().clear();
}
