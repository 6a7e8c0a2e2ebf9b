/*
 * Runs raw decoding in a separate process, and holds both ends of the pipe between the two. On the
 * application side a request opens the file, spawns the helper with that file as standard input,
 * and reads a fixed header followed by pixels or an error text, all against one deadline. On the
 * helper side serve limits its own resources, decodes in process and writes that same answer to
 * standard output. The header layout and the argument order are a contract between the two sides
 * and must change together. A process-wide list of overruns makes later requests for the same
 * content fail without a spawn.
 */
#include "platform/imageio/RawProcess.h"

#include "platform/imageio/RawDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

extern char **environ;

namespace imagedecoding::raw::helper {

namespace {

// What the helper writes before the pixels (RGB888 rows, QImage's layout) or the error text.
struct Header
{
    // The struct crosses the pipe as raw memory: eight four-byte fields, 32 bytes with no padding.
    // The reader trusts none of the other fields unless these four letters match.
    char magic[4] = {'O', 'R', 'V', 'R'};
    std::int32_t ok = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;
    std::int32_t orientation = 0;
    std::int32_t textLength = 0;
    std::int32_t reserved = 0;
};
constexpr int kMaxText = 4096;

const char *kProgramName = "orvane-rawdecode";

QString helperProgram()
{
    // A configured path is taken without a check; if it cannot be run, that shows when the spawn
    // fails.
    const QString configured = qEnvironmentVariable("ORVANE_RAW_DECODER");
    if (!configured.isEmpty()) {
        return configured;
    }
    // Beside the running program, as in the bundle; the build tree's copy serves the tests.
    const QString beside = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
                           QLatin1Char('/') + QLatin1String(kProgramName);
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
#ifdef ORVANE_BUILT_RAW_DECODER
    return QStringLiteral(ORVANE_BUILT_RAW_DECODER);
#else
    return beside;
#endif
}

// Files whose decode overran the time limit, by content identity; bounded, oldest forgotten first.
class Overruns
{
public:
    bool contains(const RegularFile::Identity &id)
    {
        // Requests may come from several threads, so both methods lock. Two threads can add the
        // same file twice, which costs a slot but does not change the answer.
        std::lock_guard lock(m_mutex);
        return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }
    void add(const RegularFile::Identity &id)
    {
        std::lock_guard lock(m_mutex);
        m_ids.push_back(id);
        // The 257th entry pushes out the oldest, after which that file would be tried again in
        // full.
        if (m_ids.size() > 256) {
            m_ids.pop_front();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<RegularFile::Identity> m_ids;
};
Overruns &overruns()
{
    static Overruns theOverruns;
    return theOverruns;
}

class Deadline
{
public:
    explicit Deadline(int ms) : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    int remainingMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        // The clamp matters because poll takes a negative timeout as waiting for ever; 0 still
        // lets it report data that is already there.
        return int(std::max<std::int64_t>(0, left.count()));
    }

private:
    std::chrono::steady_clock::time_point m_end;
};

enum class ReadResult { Done, TimedOut, Ended };

// Reads exactly length bytes from fd before the deadline.
ReadResult readFully(int fd, char *into, std::size_t length, const Deadline &deadline)
{
    std::size_t done = 0;
    while (done < length) {
        pollfd waiting{fd, POLLIN, 0};
        // The time left is worked out anew on each pass, so neither signals nor a helper that
        // trickles out single bytes can stretch the deadline.
        const int ready = ::poll(&waiting, 1, deadline.remainingMs());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return ReadResult::TimedOut;
        }
        if (ready < 0) {
            return ReadResult::Ended;
        }
        const ssize_t got = ::read(fd, into + done, length - done);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // A read of 0 bytes means the helper closed its end before the promised length arrived, so
        // a partial answer is never reported as Done.
        if (got <= 0) {
            return ReadResult::Ended;
        }
        done += std::size_t(got);
    }
    return ReadResult::Done;
}

// The helper process for one request; killed and reaped when it goes out of scope unreaped.
class Child
{
public:
    ~Child()
    {
        // Covers a return that skips the explicit reap. The kill has to come first, since waiting
        // on a helper that is still looping would block the application.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    bool start(const QString &program, const RegularFile &file, const Request &request)
    {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of other programs the application starts. The
        // dup2 actions below make copies without that flag, so the helper keeps just its
        // descriptors 0 and 1 of these.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, file.descriptor(), 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A signal mask and ignored signals survive exec. The helper therefore starts with nothing
        // blocked and with SIGPIPE at its default, so that writing to a pipe nobody reads ends it.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const QByteArray path = QFile::encodeName(program);
        const QByteArray mode = request.mode == Mode::Full        ? "full"
                                : request.mode == Mode::Thumbnail ? "thumbnail"
                                                                  : "orientation";
        const QByteArray size = QByteArray::number(request.maxPixelSize);
        const QByteArray fromImage = request.fromImageIfAbsent ? "1" : "0";
        // The order is what serve reads back: program, mode, size limit, then the from-image flag.
        // A 500-pixel thumbnail with fallback is sent as thumbnail 500 1.
        char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(mode.constData()),
                        const_cast<char *>(size.constData()), const_cast<char *>(fromImage.constData()), nullptr};
        const int rc = ::posix_spawn(&m_pid, path.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        // The write end was closed just above because a copy held here would keep end of file from
        // arriving when the helper exits. The read end is stored even after a failed spawn, so the
        // destructor closes it.
        m_out = fds[0];
        if (rc != 0) {
            // The pid is unspecified after a failed spawn and must not reach kill or waitpid.
            m_pid = -1;
            return false;
        }
        return true;
    }
    int output() const { return m_out; }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
        }
    }
    void reap()
    {
        while (m_pid > 0 && ::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the pid may be given to another process, so forgetting it keeps a later
        // kill from hitting a stranger.
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

bool writeFully(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // Zero progress counts as failure too, otherwise the loop could spin without end.
        if (put <= 0) {
            return false;
        }
        data += put;
        length -= std::size_t(put);
    }
    return true;
}

// Writes one complete answer and returns the exit code. The application does not look at that
// code; it judges by the bytes that arrive. The orientation travels in the header even when there
// is no picture.
int answer(const Result &result, int orientation)
{
    Header header;
    header.orientation = orientation;
    if (!result) {
        const QByteArray text = result.error.toUtf8().left(kMaxText);
        header.textLength = std::int32_t(text.size());
        return writeFully(1, reinterpret_cast<const char *>(&header), sizeof header) &&
                       writeFully(1, text.constData(), std::size_t(text.size()))
                   ? 0
                   : 1;
    }
    // The conversion fixes the pixel format, so the receiver can read the rows, padding included,
    // straight into a QImage of its own.
    const QImage image = result.image.convertToFormat(QImage::Format_RGB888);
    header.ok = 1;
    header.width = image.width();
    header.height = image.height();
    header.bytesPerLine = std::int32_t(image.bytesPerLine());
    return writeFully(1, reinterpret_cast<const char *>(&header), sizeof header) &&
                   writeFully(1, reinterpret_cast<const char *>(image.constBits()), std::size_t(image.sizeInBytes()))
               ? 0
               : 1;
}

} // namespace

Result run(const RegularFile &file, const Request &request, int *orientation)
{
    if (overruns().contains(file.identity())) {
        return Result::failure(QStringLiteral("The raw decoder ran out of time on this file before"));
    }
    Child child;
    if (!child.start(helperProgram(), file, request)) {
        return Result::failure(QStringLiteral("The raw decoder cannot be started"));
    }
    // One deadline covers the header and everything after it, so a slow header leaves less time
    // for the pixels.
    const Deadline deadline(timeLimitMs());
    Header header;
    ReadResult got = readFully(child.output(), reinterpret_cast<char *>(&header), sizeof header, deadline);
    Result result = Result::failure(QStringLiteral("The raw decoder failed"));
    if (got == ReadResult::Done && std::memcmp(header.magic, "ORVR", 4) == 0) {
        // Taken before the ok flag is looked at, because an orientation request is answered as a
        // failure that still carries its value here.
        if (orientation) {
            *orientation = header.orientation;
        }
        if (!header.ok) {
            // The clamp bounds the allocation whatever length the header states: -5 becomes 0 and
            // 1000000 becomes 4096.
            QByteArray text(std::clamp(header.textLength, 0, kMaxText), '\0');
            got = readFully(child.output(), text.data(), std::size_t(text.size()), deadline);
            if (got == ReadResult::Done) {
                result = Result::failure(QString::fromUtf8(text));
            }
        } else if (header.width > 0 && header.height > 0 &&
                   std::int64_t(header.width) * header.height <= limits().maxPixels) {
            QImage image(header.width, header.height, QImage::Format_RGB888);
            // The pixels are read as one block, which is right only if both sides pad their lines
            // alike. A width of 5 gives 16 bytes a line on each side.
            if (image.isNull() || image.bytesPerLine() != header.bytesPerLine) {
                result = Result::failure(QStringLiteral("The raw decoder's picture cannot be taken"));
            } else {
                got = readFully(child.output(), reinterpret_cast<char *>(image.bits()),
                                std::size_t(image.sizeInBytes()), deadline);
                if (got == ReadResult::Done) {
                    result = {image, {}};
                }
            }
        }
    }
    // Only an overrun is remembered; a helper that crashed or sent a bad header is tried again at
    // the next request.
    if (got == ReadResult::TimedOut) {
        child.kill();
        overruns().add(file.identity());
        result = Result::failure(QStringLiteral("The raw decoder ran out of time"));
    }
    child.kill(); // it has said all it will say
    child.reap();
    return result;
}

int serve(int argc, char **argv)
{
    // Never outlive the application, never dump a core, and stop on runaway use even if the
    // application's deadline were missed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // This counts processor seconds, not elapsed time, and leaves five spare so that the
    // application's deadline normally strikes first: the default 10000 ms gives 15 s.
    const rlim_t cpu = rlim_t(timeLimitMs() / 1000 + 5);
    const rlimit cpuLimit{cpu, cpu};
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
    // 4 GiB of address space; allocations beyond it fail inside the helper instead of pressing on
    // the whole machine.
    const rlim_t space = rlim_t(4) << 30;
    const rlimit spaceLimit{space, space};
    ::setrlimit(RLIMIT_AS, &spaceLimit);

    if (argc < 4) {
        return 2;
    }
    const QString mode = QString::fromUtf8(argv[1]);
    const int maxPixelSize = std::atoi(argv[2]);
    const bool fromImage = std::strcmp(argv[3], "1") == 0;
    // The application hands the file over as standard input, already checked to be a regular file.
    const QString path = QStringLiteral("/proc/self/fd/0");
    if (mode == QLatin1String("orientation")) {
        // The failure text is only a carrier: run has already copied the orientation when it reads
        // it.
        return answer(Result::failure(QStringLiteral("No picture asked for")), inprocess::flipOrientation(path));
    }
    if (mode == QLatin1String("thumbnail")) {
        return answer(inprocess::decodeThumbnail(path, maxPixelSize, fromImage), 0);
    }
    // Any mode other than the two above is decoded in full.
    return answer(inprocess::decodeFull(path), 0);
}

} // namespace imagedecoding::raw::helper

namespace imagedecoding::raw {

namespace {

Result runOn(const QString &path, const helper::Request &request, int *orientation = nullptr)
{
    QString error;
    // The file stays open until run returns, so the identity checked against the overruns and the
    // bytes the helper reads belong to the same opened file.
    const RegularFile file = RegularFile::open(path, &error);
    if (!file.isOpen()) {
        return Result::failure(error);
    }
    return helper::run(file, request, orientation);
}

} // namespace

Result decodeFull(const QString &path)
{
    return runOn(path, {helper::Mode::Full, 0, false});
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    return runOn(path, {helper::Mode::Thumbnail, maxPixelSize, fromImageIfAbsent});
}

int converterOrientation(const QString &path)
{
    // Stays 0 when the file cannot be opened or no valid header comes back, which the line below
    // turns into 1, no turn.
    int orientation = 0;
    (void)runOn(path, {helper::Mode::Orientation, 0, false}, &orientation);
    return orientation == 3 || orientation == 6 || orientation == 8 ? orientation : 1;
}

int timeLimitMs()
{
    bool ok = false;
    // Text that is not a number, 0 and negative values all fall back to 10 s. The helper inherits
    // the environment, so its processor limit follows the same setting.
    const int configured = qEnvironmentVariableIntValue("ORVANE_RAW_TIMEOUT_MS", &ok);
    return ok && configured > 0 ? configured : 10'000;
}

} // namespace imagedecoding::raw
