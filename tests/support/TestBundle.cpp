/*
 * Fills a temporary folder with the built bundle's resources and points the application's resource
 * lookup at it for the object's lifetime. The constructor copies files, links exiftool's library,
 * records whether all of it worked and then sets the override; the destructor clears it. The
 * override is shared state and is not stacked, so two bundles must not overlap.
 */
#include "TestBundle.h"

#include "platform/framework/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

bool copyFile(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to)) {
        return false;
    }
    // The copied programs have to stay executable.
    return QFile::setPermissions(to, QFile::permissions(from));
}

} // namespace

TestBundle::TestBundle(const Options &options)
    : m_root(QDir::tempPath() + QStringLiteral("/orvane test 'bundle' $x XXXXXX"))
{
    const QString built = QStringLiteral(ORVANE_TEST_BUNDLE) + QStringLiteral("/Contents/Resources");
    m_resources = m_root.path() + QStringLiteral("/Orvane.app/Contents/Resources");
    // Returning here leaves isValid() false and the override unset.
    if (!m_root.isValid() || !QDir().mkpath(m_resources)) {
        return;
    }
    bool ok = true;
    // The pictures and the programs are copied; exiftool's Perl library (about 15 MB, never
    // changed by a test) is linked, because exiftool finds it beside its own path.
    for (const QFileInfo &entry : QDir(built).entryInfoList(QDir::Files)) {
        if (entry.fileName() == QLatin1String("half_mt") && !options.withHalfMt) {
            continue;
        }
        // After the first failure the remaining copies are skipped.
        ok = ok && copyFile(entry.filePath(), m_resources + u'/' + entry.fileName());
    }
    if (options.withExiftool) {
        const QString tool = m_resources + QStringLiteral("/exiftool");
        ok = ok && QDir().mkpath(tool);
        ok = ok && copyFile(built + QStringLiteral("/exiftool/exiftool"), tool + QStringLiteral("/exiftool"));
        ok = ok && QFile::link(built + QStringLiteral("/exiftool/lib"), tool + QStringLiteral("/lib"));
    }
    m_valid = ok;
    resources::setResourcesFolderOverride(m_resources);
}

TestBundle::~TestBundle()
{
    // Runs before m_root is destroyed, so the override is gone before its folder is.
    resources::setResourcesFolderOverride(QString());
}
