#include "photolist/pictures/Converter.h"

#include "mainwindow/Window1.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Shell.h"
#include "platform/framework/WorkingBitmap.h"
#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/Thumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace photolist {

namespace {

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

constexpr int kConverterTimeLimitMs = 30'000;

bool renameNoReplace(const QString &from, const QString &to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

// Keeps a same-named file of the user's out of the converter's way for the length of one run.
class KeepAside
{
public:
    explicit KeepAside(const QString &path) : m_path(path)
    {
        if (!exists(path)) {
            return;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QString aside = QStringLiteral("%1.orvane-kept-%2")
                                      .arg(path)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            if (renameNoReplace(path, aside)) {
                m_aside = aside;
                return;
            }
        }
        m_blocked = true;
    }

    ~KeepAside()
    {
        if (m_aside.isEmpty()) {
            return;
        }
        // Whatever the run left under the name goes, so the user's file can have it back.
        if (exists(m_path)) {
            QFile::remove(m_path);
        }
        renameNoReplace(m_aside, m_path);
    }

    KeepAside(const KeepAside &) = delete;
    KeepAside &operator=(const KeepAside &) = delete;

    bool blocked() const { return m_blocked; }
    bool keeping() const { return !m_aside.isEmpty(); }

private:
    QString m_path;
    QString m_aside;
    bool m_blocked = false;
};

} // namespace

std::shared_ptr<WorkingBitmap> runConverter(const QString &photoPath, const QString &options,
                                            const QString &outputEnding)
{
    const FolderItem converter = resources::resourcesFolder().child(QStringLiteral("half_mt"));
    if (!converter.exists() || !imagedecoding::fitForRawTools(photoPath)) {
        return {};
    }
    const QString outputPath = photoPath + outputEnding;
    KeepAside keep(outputPath);
    if (keep.blocked()) {
        return {};
    }

    // The converter runs on the main thread while the window waits: half a minute is far more
    // than any honest raw takes it, and bounds what a hostile one can cost.
    Shell shell;
    if (shell.timeLimit() <= 0 || shell.timeLimit() > kConverterTimeLimitMs) {
        shell.setTimeLimit(kConverterTimeLimitMs);
    }
    shell.execute(Window1::getcmdfile(converter.nativePath()) + options + Window1::getcmdfile(photoPath));
    if (shell.timedOut()) {
        // A killed run may have left half an output; the name was free before the run, so
        // whatever bears it now is the converter's.
        if (!keep.keeping() && exists(outputPath)) {
            QFile::remove(outputPath);
        }
        return {};
    }

    const FolderItem output(outputPath);
    if (!output.exists()) {
        return {};
    }
    QString why;
    const CGImageRef image = CGImageSourceCreateImageAtIndex(CGImageSource(output.nativePath()), 0, nullptr, &why);
    if (!image) {
        throw IOException("The converter's output cannot be read: " + why.toStdString());
    }
    auto bitmap = std::make_shared<WorkingBitmap>(image->image());
    if (!keep.keeping()) {
        output.remove();
    }
    return bitmap;
}

} // namespace photolist
