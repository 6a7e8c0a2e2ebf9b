#pragma once

#include "platform/appkit/NSToolbar.h"

#include <QColor>

#include <memory>

class QMainWindow;
class QToolBar;
class QWidget;

// The native-window side of a framework window: its toolbar and its transparency.
class NSWindow
{
  public:
    explicit NSWindow(QMainWindow *window) : m_window(window) {}

    // The native window of a framework window's Qt window, or of the window that holds a widget.
    static NSWindow of(QWidget *widget);

    QMainWindow *qtWindow() const { return m_window; }

    // Shows the toolbar's items in the window's tool bar, replacing the one shown before. The
    // items are asked for now, in the order of the default identifiers; the space identifiers
    // become a fixed and a flexible gap. The Qt tool bar keeps the toolbar object alive.
    void setToolbar(const std::shared_ptr<NSToolbar> &toolbar);
    std::shared_ptr<NSToolbar> toolbar() const;
    // The Qt tool bar now showing the toolbar, or none.
    QToolBar *toolbarView() const;
    void setToolbarVisible(bool visible);

    // An opaque background colour of the content area.
    void setBackgroundColor(const QColor &colour);
    // A small utility window whose title bar holds only the close button.
    void setCloseOnlyTitleBar();
    // The window-transparency operation (see setWindowTransparency); returns the value kept.
    int setTransparency(int value);
    int transparency() const;

  private:
    QMainWindow *m_window; // a short-lived view of a window that outlives it
};
