/*
 * Judges dark mode from the palette and keeps the transparency and the workaround state as plain
 * values that change nothing on screen.
 */
#include "platform/appkit/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

bool IsDarkMode()
{
    const QPalette palette = QApplication::palette();
    // Comparing the two lightnesses needs no fixed threshold; equal values count as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

int setWindowTransparency(QWidget *window, int value)
{
    if (!window) {
        return 0;
    }
    window->setProperty("orvaneTransparency", value);
    return value;
}

int windowTransparency(QWidget *window)
{
    return window ? window->property("orvaneTransparency").toInt() : 0;
}

bool installAccessibilityWorkaround()
{
    static bool installed = false;
    if (installed) {
        return false;
    }
    installed = true;
    return true;
}
