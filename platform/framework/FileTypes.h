#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A kind of file the application accepts, with its platform identifiers.
struct FileType {
    QString Name;
    QString Extensions; // ".jpg;.jpeg", leading dots, ";"-separated
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;
    QString UTI;

    // The endings without their dots, lower case, in their given order.
    QStringList extensionList() const;
};

// The registry of file types, keyed by name. The registry keeps what registration hands it:
// name, creator, type, extensions and identifier.
namespace filetypes
{

struct Registered {
    QString Name;
    QString MacCreator;
    QString MacType;
    QString Extensions;
    QString UTI;
};

void Register(const FileType &type);
std::vector<Registered> registered();
std::optional<Registered> find(const QString &name);
// Whether a file's name ends with an extension of one of the ";"-separated type names.
bool matches(const QString &fileName, const QString &typeNames);
// Forgets every registration (tests).
void clear();

} // namespace filetypes
