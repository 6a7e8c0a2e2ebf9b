/*
 * Keeps one process-wide table of file types and tests file names against it. matches looks up
 * each type name through find and compares the file name with the endings, cleaned by the same
 * helper that serves extensionList.
 */
#include "platform/framework/FileTypes.h"

namespace
{

std::vector<filetypes::Registered> &table()
{
    // Built on first use, so types can be registered even during static initialisation.
    static std::vector<filetypes::Registered> types;
    return types;
}

QStringList endings(const QString &extensions)
{
    QStringList list;
    for (const QString &part : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString ending = part.trimmed().toLower();
        // Normalises the spelling: " .JPG;;.tar.gz" gives "jpg" and "tar.gz".
        while (ending.startsWith(QLatin1Char('.'))) {
            ending.remove(0, 1);
        }
        if (!ending.isEmpty()) {
            list.append(ending);
        }
    }
    return list;
}

} // namespace

QStringList FileType::extensionList() const
{
    return endings(Extensions);
}

namespace filetypes
{

void Register(const FileType &type)
{
    auto &types = table();
    const Registered entry{type.Name, type.MacCreator, type.MacType, type.Extensions, type.UTI};
    for (auto &existing : types) {
        // Names compare with case. A repeated name overwrites its entry in place, which keeps
        // names unique and their order unchanged.
        if (existing.Name == type.Name) {
            existing = entry;
            return;
        }
    }
    types.push_back(entry);
}

std::vector<Registered> registered()
{
    return table();
}

std::optional<Registered> find(const QString &name)
{
    for (const auto &type : table()) {
        if (type.Name == name) {
            return type;
        }
    }
    return std::nullopt;
}

bool matches(const QString &fileName, const QString &typeNames)
{
    const QString lower = fileName.toLower();
    for (const QString &name : typeNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto type = find(name.trimmed());
        if (!type) {
            continue;
        }
        for (const QString &ending : endings(type->Extensions)) {
            // The dot is put back so that only a whole ending counts: "jpg" matches "Photo.JPG"
            // but not "myjpg".
            if (lower.endsWith(QLatin1Char('.') + ending)) {
                return true;
            }
        }
    }
    return false;
}

void clear()
{
    table().clear();
}

} // namespace filetypes
