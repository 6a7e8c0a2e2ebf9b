/*
 * Locates exiftool, builds its command lines and runs them through the shell. Both the program's
 * and the photo's paths go through shellPath, so they enter the command in shell form.
 */
#include "mainwindow/Window1.h"
#include "metadata/exiftool.h"

#include "platform/framework/Resources.h"
#include "platform/framework/Shell.h"

#include <QFileInfo>

namespace exiftool
{

FolderItem program()
{
    return resources::resourcesFolder().child(QStringLiteral("exiftool")).child(QStringLiteral("exiftool"));
}

QString commandStart(const FolderItem &program)
{
    return Window1::getcmdfile(program.nativePath());
}

bool canRead(const FolderItem &photo)
{
    return QFileInfo(photo.nativePath()).isFile();
}

QString run(const QString &start, const FolderItem &photo, const QString &options)
{
    // Checked before the shell starts, since a run to completion on a pipe would not return. A
    // path that does not exist is no regular file either and gives empty text.
    if (!canRead(photo)) {
        return {};
    }
    Shell shell(Shell::Mode::RunToCompletion);
    // Nothing is put between photo and options, so options without a leading blank would merge
    // with the path.
    shell.execute(start + QStringLiteral(" ") + photo.shellPath() + options);
    const QString result = shell.result();
    shell.close();
    return result;
}

} // namespace exiftool

QString Window1::getcmdfile(const QString &path)
{
    return FolderItem(path).shellPath();
}

void Window1::startengine()
{
    const FolderItem tool = exiftool::program();
    const QString posixPath = tool.nativePath();
    if (!tool.exists()) {
        return;
    }
    // Warms exiftool up (Perl and its modules into the page cache) without waiting for it.
    Shell shell(Shell::Mode::NotWaitedFor);
    shell.execute(getcmdfile(posixPath) + QStringLiteral(" ") + QStringLiteral("     -ver"));
}
