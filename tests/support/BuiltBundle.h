#pragma once

#include "platform/framework/Resources.h"

#include <QString>

// The resources folder of the bundle that the build makes; tests only ever read it.
inline QString builtBundleResources()
{
    return QStringLiteral(ORVANE_TEST_BUNDLE "/Contents/Resources");
}

// Makes the built bundle the application's resources folder.
inline void useBuiltBundle()
{
    resources::setResourcesFolderOverride(builtBundleResources());
}
