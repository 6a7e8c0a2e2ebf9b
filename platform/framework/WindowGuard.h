#pragma once

#include "platform/framework/Window.h"

#include <QPointer>

// A window remembered across a nested wait (DoEvents, a modal dialog), during which the user may
// close it and the framework delete it together with its controls. Code that resumes after such a
// wait asks stillOpen() first, and stops when the window is gone or closing.
class WindowGuard
{
  public:
    explicit WindowGuard(Window *window) : m_window(window) {}

    bool stillOpen() const { return m_window && !m_window->closing(); }

  private:
    QPointer<Window> m_window;
};
