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

    // Runs commandLine. In run-to-completion mode there is no time limit; afterwards result()
    // holds standard output and standard error as the program wrote them, interleaved and
    // unchanged. Throws IOException when the shell itself cannot be started.
    void execute(const QString &commandLine);

    QString result() const { return m_result; }
    int exitCode() const { return m_exitCode; }
    void close() { m_result.clear(); }

    // A process-wide observer told of every command line before it runs (tests record them this
    // way while the real programs still run). Returns the previous observer; pass {} to clear.
    using Observer = std::function<void(const QString &commandLine, Mode mode)>;
    static Observer setObserver(Observer observer);

  private:
    Mode m_mode;
    QString m_result;
    int m_exitCode = 0;
};
