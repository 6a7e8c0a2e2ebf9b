#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// A virtual X display of the test's own, for what needs a real display connection (the GTK
// platform theme reads the desktop theme through GTK, which refuses to start without one).
// Xvfb picks a free display number itself; the server stops with this object.
class Xvfb
{
  public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    bool running() const { return !m_display.isEmpty(); }
    // ":N", or empty when the server could not be started.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

  private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QString m_error;
};
