#pragma once

#include "platform/framework/FolderItem.h"

#include <QString>

// The application's resources folder: <folder of the running program>/../Resources, as in the
// bundle. Tests and benchmarks point it elsewhere with setResourcesFolderOverride().
namespace resources
{

// The resources folder; throws IOException when there is none.
FolderItem resourcesFolder();

// Points resourcesFolder() at path; an empty path removes the override.
void setResourcesFolderOverride(const QString &path);

} // namespace resources
