/*
 * Decodes raw files in a separate helper process, so that a crash or hang in the decoder doesn't
 * take this program with it. The public functions open the file as a RegularFile and pass a
 * request to helper::run, which first turns away files known to overrun. Each runOnce then starts
 * a Child with the file as its standard input, and reads a header, a text and the data from its
 * standard output under one deadline. A run that times out puts the file's identity into the
 * shared overrun list, so later requests for the same content fail at once.
 */
#include "platform/imageio/raw/RawProcess.h"

#include "platform/imageio/RawDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

extern char **environ;

namespace imagedecoding::raw::helper
{

namespace
{

const char *kProgramName = "orvane-rawdecode";

QString &programOverride()
{
    static QString program;
    return program;
}

std::atomic<int> &timeLimitOverride()
{
    static std::atomic<int> milliseconds{0};
    return milliseconds;
}

// An override set by setHelperProgram wins, then an executable beside the running program, then
// the build tree's copy if one was compiled in. With none of them present the neighbouring path is
// still returned, and the failure shows up when the child is started.
QString helperProgram()
{
    if (!programOverride().isEmpty()) {
        return programOverride();
    }
    // Beside the running program, as in the bundle; the build tree's copy serves the tests.
    const QString beside =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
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
    // The identity includes size and modification time, so a file that has been edited since its
    // overrun no longer matches and gets another try.
    bool contains(const RegularFile::Identity &id)
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }
    void add(const RegularFile::Identity &id)
    {
        std::lock_guard lock(m_mutex);
        m_ids.push_back(id);
        // The 257th entry pushes out the oldest, whose file may then cost a full time limit once
        // more.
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
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        // Clamped at 0 because poll() takes a negative timeout as "wait for ever". With 0 it still
        // reports bytes that are already in the pipe, so those can be read even after the
        // deadline.
        return int(std::max<std::int64_t>(0, left.count()));
    }

  private:
    std::chrono::steady_clock::time_point m_end;
};

enum class ReadResult { Done, TimedOut, Ended };

// Reads exactly length bytes from fd before the deadline.
ReadResult readFully(int fd, char *into, std::size_t length, const Deadline &deadline)
{
    // Reads may return any part of the length, so the loop goes on until the sum is reached, and
    // each poll gets only the time still left. A length of 0 is Done at once, without touching fd.
    // If the writer closes early, read() returns 0 and the result is Ended.
    std::size_t done = 0;
    while (done < length) {
        pollfd waiting{fd, POLLIN, 0};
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
        // The kill comes before the wait: a helper that is hung or blocked on a full pipe would
        // otherwise keep waitpid() from returning. Waiting afterwards keeps the dead process from
        // staying behind as a zombie.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    bool start(const QString &program, const RegularFile &file, const char *mode, bool fromImage)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        // A larger pipe lets a bitmap through in fewer turns between the two processes.
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper gets the open file as its input and not a name, so it decodes the same file
        // whose identity was checked. The copies made by dup2 don't carry close-on-exec and stay
        // open, while the pipe ends themselves are closed on exec.
        posix_spawn_file_actions_adddup2(&actions, file.descriptor(), 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, and so does a blocked one. Restoring the
        // default for SIGPIPE and emptying the mask lets the helper end when it writes to a pipe
        // nobody reads any more, whatever this process has set for itself.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const QByteArray path = QFile::encodeName(program);
        const QByteArray fromImageText = fromImage ? "1" : "0";
        const QByteArray pixels = QByteArray::number(qlonglong(limits().maxPixels));
        const QByteArray memory = QByteArray::number(limits().maxAllocationMB);
        // LibRaw may decode on every core; its CPU time is the sum over them.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // With a limit of 10,000 ms and 8 cores this is (10 + 5) x 8 = 120. The extra 5 leaves the
        // wall-clock deadline in runOnce to strike first in the ordinary case.
        const QByteArray cpu = QByteArray::number(qlonglong(timeLimitMs() / 1000 + 5) * cores);
        char *argv[] = {const_cast<char *>(path.constData()),
                        const_cast<char *>(mode),
                        const_cast<char *>(fromImageText.constData()),
                        const_cast<char *>(pixels.constData()),
                        const_cast<char *>(memory.constData()),
                        const_cast<char *>(cpu.constData()),
                        nullptr};
        const int rc = ::posix_spawn(&m_pid, path.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        // The parent's write end has just been closed; were it still open, a dead helper would
        // never show as end of data. The read end is stored before rc is looked at, so the
        // destructor closes it after a failed start too.
        m_out = fds[0];
        if (rc != 0) {
            // Keeps the destructor from signalling a process that was never started.
            m_pid = -1;
            return false;
        }
        return true;
    }
    int output() const { return m_out; }

  private:
    void reap()
    {
        while (m_pid > 0 && ::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_out = -1;
};

// One helper run: what it made (or why not), with *timedOut set when it overran. A bitmap is read
// into *bitmap rather than into the output's data.
extract::Output runOnce(const RegularFile &file, const char *mode, bool fromImage, int *orientation,
                        bool *timedOut, QImage *bitmap)
{
    extract::Output output;
    output.error = "The raw decoder failed";
    Child child;
    if (!child.start(helperProgram(), file, mode, fromImage)) {
        output.error = "The raw decoder cannot be started";
        return output;
    }
    // One deadline covers header, text and data together, so a helper can't gain time by sending
    // its answer in small pieces.
    const Deadline deadline(timeLimitMs());
    wire::Header header;
    // The header is taken as raw bytes, so the helper must write the same struct layout. Its
    // fields count as claims until the checks below have passed, as they decide how much is
    // allocated.
    ReadResult got = readFully(child.output(), reinterpret_cast<char *>(&header), sizeof header, deadline);
    if (got == ReadResult::Done && std::memcmp(header.magic, "ORVR", 4) == 0 && header.textLength >= 0 &&
        header.textLength <= wire::kMaxText) {
        // Handed over before the picture data is judged, so the caller can have an orientation
        // even when the result is a failure.
        if (orientation) {
            *orientation = header.orientation;
        }
        std::string text(std::size_t(header.textLength), '\0');
        got = readFully(child.output(), text.data(), text.size(), deadline);
        const std::int64_t pixels = std::int64_t(header.width) * header.height;
        // Each kind has its own length rule: none carries no data, a JPEG is bounded by the file
        // limit, and a bitmap must match its size exactly. A 4000 x 3000 bitmap has 12,000,000
        // pixels and so needs a dataLength of 36,000,000.
        const bool sound = (header.kind == extract::Output::None && header.dataLength == 0) ||
                           (header.kind == extract::Output::Jpeg && header.dataLength > 0 &&
                            header.dataLength <= limits().maxFileBytes) ||
                           (header.kind == extract::Output::Bitmap && header.width > 0 && header.height > 0 &&
                            pixels <= limits().maxPixels && header.dataLength == pixels * 3);
        if (got == ReadResult::Done && sound) {
            output.error = text;
            output.kind = extract::Output::Kind(header.kind);
            output.width = header.width;
            output.height = header.height;
            if (output.kind == extract::Output::Bitmap) {
                // Straight into the picture, row by row, so that a large bitmap is held only once.
                *bitmap = QImage(header.width, header.height, QImage::Format_RGB888);
                // QImage pads its lines to a multiple of 4 bytes while the pipe carries none of
                // that: a width of 5 means 15 bytes read into a 16-byte line. One read over the
                // whole picture would therefore shift the rows.
                const std::size_t row = std::size_t(header.width) * 3;
                for (int y = 0; got == ReadResult::Done && y < header.height && !bitmap->isNull(); ++y) {
                    got = readFully(child.output(), reinterpret_cast<char *>(bitmap->scanLine(y)), row,
                                    deadline);
                }
                if (bitmap->isNull() || got != ReadResult::Done) {
                    *bitmap = QImage();
                    // A QImage that couldn't be allocated leaves got at Done; it is changed to
                    // Ended so that the check below discards the output. A timeout is kept as it
                    // is, because it has to be reported.
                    got = got == ReadResult::Done ? ReadResult::Ended : got;
                }
            } else {
                output.data.resize(std::size_t(header.dataLength));
                got = readFully(child.output(), reinterpret_cast<char *>(output.data.data()),
                                output.data.size(), deadline);
            }
            if (got != ReadResult::Done) {
                output = {};
                output.error = "The raw decoder failed";
            }
        }
    }
    // Reached by a timeout in any of the reads above, and replaces whatever had arrived so far.
    if (got == ReadResult::TimedOut) {
        *timedOut = true;
        output = {};
        output.error = "The raw decoder ran out of time";
    }
    return output; // the child is killed and reaped here
}

} // namespace

Result run(const RegularFile &file, const Request &request, int *orientation)
{
    // Without this check, each new request for such a file would wait out the whole limit again.
    if (overruns().contains(file.identity())) {
        return Result::failure(QStringLiteral("The raw decoder ran out of time on this file before"));
    }
    bool timedOut = false;
    // Every call starts a new helper with its own deadline. A thumbnail request that goes on to
    // "half" can thus take up to twice the limit, 20 s at the default.
    auto once = [&](const char *mode) {
        QImage bitmap;
        extract::Output output =
            runOnce(file, mode, request.fromImageIfAbsent, orientation, &timedOut, &bitmap);
        return std::make_pair(std::move(output), std::move(bitmap));
    };
    auto picture = [](const std::pair<extract::Output, QImage> &made, int maxPixelSize) {
        if (made.first.kind == extract::Output::Bitmap) {
            return made.second.isNull() ? Result::failure(QStringLiteral("The raw decoder failed"))
                                        : Result{fitInto(made.second, maxPixelSize), {}};
        }
        return pictureOf(made.first, maxPixelSize);
    };
    Result result;
    if (request.mode == Mode::Orientation) {
        result = picture(once("orientation"), 0);
    } else if (request.mode == Mode::Full) {
        result = picture(once("full"), 0);
    } else {
        const auto made = once("thumbnail");
        result = picture(made, request.maxPixelSize);
        // Only a JPEG that arrived but couldn't be turned into a picture leads to a second run.
        // After a timeout there is none, since the half-size decode would probably just spend
        // another limit.
        if (!result && !timedOut && made.first.kind == extract::Output::Jpeg && request.fromImageIfAbsent) {
            // A preview that cannot be decoded counts as none.
            result = picture(once("half"), request.maxPixelSize);
        }
    }
    if (timedOut) {
        overruns().add(file.identity());
    }
    return result;
}

bool overranBefore(const RegularFile &file)
{
    return overruns().contains(file.identity());
}

} // namespace imagedecoding::raw::helper

namespace imagedecoding::raw
{

namespace
{

Result runOn(const QString &path, const helper::Request &request, int *orientation = nullptr)
{
    QString error;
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
    int orientation = 0;
    (void)runOn(path, {helper::Mode::Orientation, 0, false}, &orientation);
    // The result is ignored on purpose: a failed run leaves the 0 from above, and that, like any
    // value other than 3, 6 or 8, becomes upright.
    return orientation == 3 || orientation == 6 || orientation == 8 ? orientation : 1;
}

int timeLimitMs()
{
    // A positive override wins over the environment variable, and 10 seconds apply when neither
    // gives a positive number. Setting the override to 0 therefore brings the configured value
    // back. The limit is read anew for each run.
    if (const int set = helper::timeLimitOverride().load(); set > 0) {
        return set;
    }
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("ORVANE_RAW_TIMEOUT_MS", &ok);
    return ok && configured > 0 ? configured : 10'000;
}

void setTimeLimitMs(int milliseconds)
{
    helper::timeLimitOverride() = milliseconds;
}

void setHelperProgram(const QString &program)
{
    helper::programOverride() = program;
}

} // namespace imagedecoding::raw
