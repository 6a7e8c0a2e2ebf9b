#pragma once

class QWidget;

// Whether the application currently shows the dark appearance: its window colour is dark.
bool IsDarkMode();

// Window transparency as the title bar of a native window offers it. Linux window managers draw
// the title bar themselves, so the value is kept on the window and the content stays opaque:
// see-through content would make the photo details hard to read. Returns the value kept.
int setWindowTransparency(QWidget *window, int value);
int windowTransparency(QWidget *window);

// The platform's accessibility workaround, installed once at start. Qt's bridge to the Linux
// accessibility bus needs no workaround, so installing it only records that it happened.
// Returns false when it was already installed.
bool installAccessibilityWorkaround();
