#include "platform/framework/Speech.h"
#include "tests/support/ChildRun.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace
{

// A PulseAudio daemon of our own with one null sink, reachable on a private socket.
class NullSinkServer
{
  public:
    NullSinkServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
            m_failure = "pulseaudio is not installed";
            return;
        }
        m_socket = m_dir.path() + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // -n: no default configuration, so nothing but the null sink and our socket is loaded.
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink sink_name=orvane_test"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        if (!m_daemon.waitForStarted(5000)) {
            m_failure = "pulseaudio did not start";
            return;
        }
        for (int i = 0; i < 100 && !QFile::exists(m_socket); ++i) {
            if (m_daemon.waitForFinished(100)) {
                break;
            }
        }
        if (!QFile::exists(m_socket)) {
            m_failure = "pulseaudio did not come up: " + m_daemon.readAll().toStdString();
        }
    }

    ~NullSinkServer()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    const std::string &failure() const { return m_failure; }
    QString server() const { return QStringLiteral("unix:") + m_socket; }

  private:
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_daemon;
    std::string m_failure;
};

int loudSamples(const QByteArray &pcm)
{
    int loud = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, pcm.constData() + i, 2);
        if (sample > 1000 || sample < -1000) {
            ++loud;
        }
    }
    return loud;
}

// The sound library reads its server from the environment, so the speaking runs in a child with
// an environment of its own.
QProcessEnvironment withSoundServer(const QString &server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    return env;
}

} // namespace

// Without any sound output every sentence fails; the queue must still drain, in order, and an
// interrupting sentence must drop what waited.
TEST(Speech, WithoutSoundOutputTheQueueDrainsInOrder)
{
    if (!inChildRun()) {
        QTemporaryDir nowhere;
        runCurrentTestInChild(
            withSoundServer(QStringLiteral("unix:") + nowhere.path() + QStringLiteral("/none")));
        return;
    }
    DesktopSpeech speech;
    QSignalSpy started(&speech, &DesktopSpeech::sentenceStarted);
    QSignalSpy idle(&speech, &DesktopSpeech::idle);

    speech.speak(QStringLiteral("one"), true);
    speech.speak(QStringLiteral("two"), false);
    speech.speak(QStringLiteral("three"), false);
    ASSERT_TRUE(idle.wait(20000));
    ASSERT_EQ(started.count(), 3);
    EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("one"));
    EXPECT_EQ(started.at(2).at(0).toString(), QStringLiteral("three"));

    started.clear();
    idle.clear();
    speech.speak(QStringLiteral("first"), true);
    speech.speak(QStringLiteral("dropped"), false);
    speech.speak(QStringLiteral("cuts in"), true);
    ASSERT_TRUE(idle.wait(20000));
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("first"));
    EXPECT_EQ(started.at(1).at(0).toString(), QStringLiteral("cuts in"));
    EXPECT_FALSE(speech.busy());
}

TEST(Speech, TheServiceCanBeReplacedByARecorder)
{
    auto recorder = std::make_unique<RecordingSpeech>();
    RecordingSpeech *r = recorder.get();
    Speech::setInstance(std::move(recorder));
    Speech::instance().speak(QStringLiteral("hello"), true);
    Speech::instance().speak(QStringLiteral("again"), false);
    EXPECT_EQ(r->sentences, (std::vector<RecordingSpeech::Sentence>{{"hello", true}, {"again", false}}));
    Speech::setInstance(nullptr);

    // The desktop's speech is owned by the application, so it never outlives it at exit.
    auto *desktop = dynamic_cast<DesktopSpeech *>(&Speech::instance());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->parent(), QCoreApplication::instance());
}

// A missing engine never speaks nor reports an error; its sentences end at once rather than each
// holding the queue for the time a sentence may take to start (5 s).
TEST(Speech, AnEngineThatIsNotInstalledEndsEachSentenceAtOnce)
{
    DesktopSpeech::setDefaultEngine(QStringLiteral("no-such-engine"));
    DesktopSpeech speech;
    DesktopSpeech::setDefaultEngine(QString());
    QSignalSpy started(&speech, &DesktopSpeech::sentenceStarted);
    QSignalSpy idle(&speech, &DesktopSpeech::idle);
    speech.speak(QStringLiteral("one"), true);
    speech.speak(QStringLiteral("two"), false);
    ASSERT_TRUE(idle.wait(4000));
    EXPECT_EQ(started.count(), 2);
    EXPECT_FALSE(speech.busy());
}

// The speaking runs in a child: the audio layer keeps its connection to the sound server for the
// whole process, and the engine crashes on a server that has gone away.
TEST(Speech, RealEngineSpeaksIntoANullSink)
{
    if (inChildRun()) {
        DesktopSpeech speech;
        QSignalSpy started(&speech, &DesktopSpeech::sentenceStarted);
        QSignalSpy idle(&speech, &DesktopSpeech::idle);
        speech.speak(QStringLiteral("Taken On  2021-05-01\n"), true);
        speech.speak(QStringLiteral("Place Kyiv\n"), false);
        EXPECT_TRUE(speech.busy());

        ASSERT_TRUE(idle.wait(30000)) << "the speech never ended";
        ASSERT_EQ(started.count(), 2);
        EXPECT_EQ(started.at(1).at(0).toString(), QStringLiteral("Place Kyiv\n"));
        return;
    }
    NullSinkServer server;
    if (!server.failure().empty()) {
        GTEST_SKIP() << "No PulseAudio daemon could be started: " << server.failure();
    }
    QProcess recorder;
    recorder.setProcessEnvironment(withSoundServer(server.server()));
    recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("orvane_test.monitor"),
                                             QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                             QStringLiteral("--rate=16000"), QStringLiteral("--raw")});
    ASSERT_TRUE(recorder.waitForStarted(5000)) << "parec did not start";
    QByteArray pcm;
    QObject::connect(&recorder, &QProcess::readyReadStandardOutput,
                     [&] { pcm += recorder.readAllStandardOutput(); });

    ASSERT_TRUE(runCurrentTestInChild(withSoundServer(server.server())));
    // The monitor lags the sink a little.
    EXPECT_SOON(loudSamples(pcm) > 1000);

    recorder.kill();
    recorder.waitForFinished(5000);
}
