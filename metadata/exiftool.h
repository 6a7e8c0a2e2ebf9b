#pragma once

#include "platform/framework/FolderItem.h"

#include <QString>

// The exiftool program inside the bundle and the one way the readers run it.
namespace exiftool
{

// The resources folder's "exiftool/exiftool", computed afresh on every call (it may not exist).
// Throws when there is no resources folder.
FolderItem program();

// The start of every exiftool command line: the program's path in shell form.
QString commandStart(const FolderItem &program);

// Whether exiftool may be handed the photo: only a regular file (links followed). exiftool waits
// for ever on a FIFO and reads a device without end.
bool canRead(const FolderItem &photo);

// Runs `<start> <photo><options>` to completion through the shell, the photo's path in shell form,
// and gives back everything exiftool printed, unchanged. options begins with its own blank. A
// photo exiftool may not be handed gives empty text without a run.
QString run(const QString &start, const FolderItem &photo, const QString &options);

} // namespace exiftool
