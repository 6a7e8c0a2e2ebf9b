#pragma once

#include <QString>
#include <QStringList>

// A record of the steps that start-up and the window events take, in their order. Nothing is
// recorded unless a recorder is installed, so production runs pay one test of a pointer per step.
namespace steptrace
{

// Records a step when a recorder is installed.
void step(const QString &name);

// Installs a recorder for the life of the object; steps are appended to steps().
class Recorder
{
  public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    const QStringList &steps() const { return m_steps; }
    void clear() { m_steps.clear(); }
    void append(const QString &name) { m_steps << name; }

  private:
    QStringList m_steps;
    Recorder *m_previous = nullptr;
};

} // namespace steptrace
