#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/Fonts.h"
#include "platform/framework/Window.h"

#include <QString>

namespace designed
{

// Locks written as in the design table: any of the letters L, T, R and B.
inline EdgeLocks locks(const char *letters)
{
    EdgeLocks result;
    for (const char *c = letters; *c; ++c) {
        result.left |= *c == 'L';
        result.top |= *c == 'T';
        result.right |= *c == 'R';
        result.bottom |= *c == 'B';
    }
    return result;
}

// Creates a control of its kind, adds it to the window under its name and hands back the control
// found under that name, for its properties to be applied.
template <class T> T *add(Window &window, const char *name)
{
    const QString key = QString::fromLatin1(name);
    window.AddControl(new T(key)); // the window takes ownership
    return window.control<T>(key);
}

// Geometry, locks and parent, the first properties of every control.
inline void place(Control *control, Control *parent, int left, int top, int width, int height,
                  const char *lockLetters)
{
    control->setDesignedGeometry(left, top, width, height, locks(lockLetters));
    control->setParentControl(parent);
}

inline QFont sfPro(bool bold, double points = 0)
{
    return fonts::designed(QStringLiteral("SF Pro"), points, bold);
}

} // namespace designed
