/*
 * Steps go to the newest live recorder; each puts back its predecessor when destroyed, so
 * recorders must nest.
 */
#include "platform/appkit/StepTrace.h"

namespace steptrace
{

namespace
{
Recorder *g_recorder = nullptr;
}

void step(const QString &name)
{
    if (g_recorder) {
        g_recorder->append(name);
    }
}

Recorder::Recorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

Recorder::~Recorder()
{
    g_recorder = m_previous;
}

} // namespace steptrace
