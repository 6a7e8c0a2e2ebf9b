#include "platform/framework/Speech.h"

#include <QCoreApplication>
#include <QTextToSpeech>

namespace
{

std::unique_ptr<Speech> &current()
{
    static std::unique_ptr<Speech> service;
    return service;
}

QString &chosenEngine()
{
    static QString engine;
    return engine;
}

// How long a sentence may take to start before it is given up. An engine that neither starts
// nor reports an error would otherwise hold up every sentence behind it.
constexpr int StartTimeoutMs = 5000;

} // namespace

Speech &Speech::instance()
{
    if (current()) {
        return *current();
    }
    // The desktop's speech belongs to the application object, so that its engine is shut down
    // while the application still exists rather than at process exit.
    static QPointer<DesktopSpeech> desktop;
    if (!desktop) {
        desktop = new DesktopSpeech(QString(), QCoreApplication::instance());
    }
    return *desktop;
}

void Speech::setInstance(std::unique_ptr<Speech> service)
{
    current() = std::move(service);
}

DesktopSpeech::DesktopSpeech(const QString &engine, QObject *parent) : QObject(parent), m_engineName(engine)
{
    if (m_engineName.isEmpty()) {
        m_engineName = chosenEngine();
    }
    if (m_engineName.isEmpty()) {
        m_engineName = qEnvironmentVariable("ORVANE_SPEECH_ENGINE", QStringLiteral("flite"));
    }
    m_startWatchdog.setSingleShot(true);
    m_startWatchdog.setInterval(StartTimeoutMs);
    connect(&m_startWatchdog, &QTimer::timeout, this, [this] {
        if (m_inFlight && !m_sawSpeaking) {
            finishCurrent();
        }
    });
}

void DesktopSpeech::setDefaultEngine(const QString &engine)
{
    chosenEngine() = engine;
}

DesktopSpeech::~DesktopSpeech()
{
    m_queue.clear();
    m_inFlight = false;
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->stop();
    }
}

void DesktopSpeech::ensureEngine()
{
    if (m_engine) {
        return;
    }
    // An engine that is not installed neither speaks nor reports an error for a sentence.
    m_engineMissing = !QTextToSpeech::availableEngines().contains(m_engineName);
    m_engine = new QTextToSpeech(m_engineName, this);
    connect(m_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State s) { onStateChanged(s); });
    // Once the engine is in its error state, a failing sentence reports only an error, without
    // another state change.
    connect(m_engine, &QTextToSpeech::errorOccurred, this, [this] {
        if (m_inFlight) {
            finishCurrent();
        }
    });
}

void DesktopSpeech::speak(const QString &text, bool interrupt)
{
    ensureEngine();
    if (interrupt) {
        m_queue.clear();
        if (m_inFlight) {
            m_inFlight = false;
            m_startWatchdog.stop();
            m_engine->stop();
        }
    }
    m_queue.push_back(text);
    startNext();
}

void DesktopSpeech::startNext()
{
    if (m_inFlight || m_queue.empty() || !m_engine) {
        return;
    }
    const QString text = m_queue.front();
    m_queue.pop_front();
    m_inFlight = true;
    m_sawSpeaking = false;
    m_startWatchdog.start();
    emit sentenceStarted(text);
    if (m_engineMissing) {
        finishCurrent();
        return;
    }
    m_engine->say(text);
}

void DesktopSpeech::finishCurrent()
{
    m_inFlight = false;
    m_startWatchdog.stop();
    // The next sentence starts from the event loop: the engine reports the end of one sentence
    // in several signals, and they must all have arrived before the next one is handed over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            startNext();
            if (!busy()) {
                emit idle();
            }
        },
        Qt::QueuedConnection);
}

void DesktopSpeech::onStateChanged(int state)
{
    if (!m_inFlight) {
        return;
    }
    switch (state) {
    case QTextToSpeech::Speaking:
        m_sawSpeaking = true;
        m_startWatchdog.stop();
        break;
    case QTextToSpeech::Ready:
        // A Ready that arrives before this sentence started speaking belongs to the one it cut off.
        if (m_sawSpeaking) {
            finishCurrent();
        }
        break;
    case QTextToSpeech::Error:
        finishCurrent();
        break;
    default:
        break;
    }
}
