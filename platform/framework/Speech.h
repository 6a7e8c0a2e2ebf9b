#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QTextToSpeech;

// The desktop's speech output. speak(text, interrupt): with interrupt, whatever is being said and
// whatever waits behind it is dropped first; without, the sentence waits behind the one in
// progress. Speaking never blocks the caller.
class Speech
{
  public:
    virtual ~Speech() = default;
    virtual void speak(const QString &text, bool interrupt) = 0;

    static Speech &instance();
    // Replaces the service (tests); nullptr restores the desktop's speech.
    static void setInstance(std::unique_ptr<Speech> service);
};

// Speech through Qt TextToSpeech. The engine is made on first use. Sentences are queued here
// rather than handed to the engine at once, because a new say() cuts off the one in progress.
// A machine without sound output makes every sentence end in an error; the queue still drains.
class DesktopSpeech : public QObject, public Speech
{
    Q_OBJECT
  public:
    // The engine's name; without one, the engine set with setDefaultEngine(), else
    // ORVANE_SPEECH_ENGINE, else the offline default "flite".
    explicit DesktopSpeech(const QString &engine = QString(), QObject *parent = nullptr);
    ~DesktopSpeech() override;

    // The engine of speech made from now on without a name of its own (tests); empty goes back
    // to the environment's and the default. Set here and not through the environment, which
    // library threads read at any time.
    static void setDefaultEngine(const QString &engine);

    void speak(const QString &text, bool interrupt) override;

    // True while a sentence is being said or waits to be.
    bool busy() const { return m_inFlight || !m_queue.empty(); }

  signals:
    // A sentence has been handed to the engine.
    void sentenceStarted(const QString &text);
    // The last sentence has ended (spoken, cut off or failed) and none waits.
    void idle();

  private:
    void ensureEngine();
    void startNext();
    void finishCurrent();
    void onStateChanged(int state);

    QString m_engineName;
    QPointer<QTextToSpeech> m_engine;
    std::deque<QString> m_queue;
    bool m_inFlight = false;
    bool m_sawSpeaking = false;
    bool m_engineMissing = false;
    QTimer m_startWatchdog;
};

// A stand-in for tests that records what it was asked to say.
class RecordingSpeech : public Speech
{
  public:
    struct Sentence {
        QString text;
        bool interrupt = false;
        bool operator==(const Sentence &) const = default;
    };

    std::vector<Sentence> sentences;
    void speak(const QString &text, bool interrupt) override { sentences.push_back({text, interrupt}); }
};
