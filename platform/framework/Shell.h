#pragma once

#include <QString>

#include <functional>

// A child process run through /bin/sh -c. A fresh Shell serves each run.
class Shell
{
  public:
    enum class Mode {
        RunToCompletion, // execute() returns when the program has ended
        NotWaitedFor,    // execute() starts the program detached and returns at once
    };

    explicit Shell(Mode mode = Mode::RunToCompletion) : m_mode(mode) {}

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }

    // Runs commandLine. In run-to-completion mode afterwards result() holds standard output and
    // standard error as the program wrote them, interleaved and unchanged. A run that outlasts the
    // time limit is killed with everything it started (the shell runs in a process group of its
    // own) and counts as failed: exitCode() is -1, result() is empty and timedOut() is true.
    // Throws IOException when the shell itself cannot be started.
    void execute(const QString &commandLine);

    QString result() const { return m_result; }
    int exitCode() const { return m_exitCode; }
    bool timedOut() const { return m_timedOut; }
    void close() { m_result.clear(); }

    // The longest a run to completion may take, in milliseconds; 0 or less means no limit. A new
    // Shell takes the process-wide default, which is kDefaultTimeLimitMs unless changed.
    int timeLimit() const { return m_timeLimitMs; }
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    // half_mt takes 1.6 s for a 100-megapixel raw on a desktop; a machine ten times slower that
    // reads the 200 MB file from a USB 2 disk needs about 25 s, and an exiftool query is a small
    // part of that. Two minutes leaves a wide margin over both, so only a program that can never
    // end (a converter blocked on a FIFO, say) reaches the limit.
    static constexpr int kDefaultTimeLimitMs = 120'000;
    static int defaultTimeLimit();
    // Sets the default of the Shells made from now on and returns the previous one.
    static int setDefaultTimeLimit(int milliseconds);

    // A process-wide observer told of every command line before it runs (tests record them this
    // way while the real programs still run). Returns the previous observer; pass {} to clear.
    using Observer = std::function<void(const QString &commandLine, Mode mode)>;
    static Observer setObserver(Observer observer);

  private:
    Mode m_mode;
    QString m_result;
    int m_exitCode = 0;
    bool m_timedOut = false;
    int m_timeLimitMs = defaultTimeLimit();
};
