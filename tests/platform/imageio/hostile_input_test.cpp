// Files that try to freeze or exhaust the decoders: things that are not regular files, a raw
// header that loops LibRaw's parser for ever, and small files that claim huge amounts of memory.
// Each call runs in a child process that the test waits for with a deadline, so a decoder that
// never returns fails the test instead of hanging it.
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/RawDecoding.h"
#include "tests/support/CaseName.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/HostileFixtures.h"
#include "tests/support/RawFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

using namespace decoderfixtures;
using hostilefixtures::makeFifo;
using hostilefixtures::makeLink;
using hostilefixtures::makeSocket;
using imagedecoding::decodeFull;
using imagedecoding::decodeThumbnail;

namespace
{

// What the child reports through its pipe.
struct Report {
    int pictures = -1;         // how many of the calls gave a picture
    long residentGrowthKB = 0; // peak resident set during the calls, over the set before them
    long virtualGrowthKB = 0;  // peak address space during the calls, over the space before them
    double seconds = 0;
};

struct Outcome {
    bool returned = false; // the child reported before the deadline
    Report report;
};

long statusField(const char *name)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return 0;
    }
    char line[256];
    long value = 0;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
        }
    }
    std::fclose(status);
    return value;
}

// A tiny picture of each type Qt reads, so that its plugin is loaded before anything is measured.
void warmUp(const QString &folder)
{
    // Qt scales large pictures on its thread pool; its threads (each with its own stack and
    // malloc arena) are started here, not counted against a decode.
    (void)QImage(3000, 3000, QImage::Format_RGB32)
        .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    for (const char *format : {"png", "jpg", "tiff"}) {
        const QString path = folder + "/warm." + format;
        small.save(path);
        (void)decodeFull(path);
        (void)decodeThumbnail(path, 144, true);
    }
}

// Set in the child: the descriptor its report goes to.
constexpr const char *kReportFd = "ORVANE_TEST_REPORT_FD";

// Runs calls in a child and reports how many gave a picture and what they cost. The child is
// this test program started afresh on the current test alone (a plain fork would inherit Qt's
// thread pool without its threads); the test makes its fixtures again there and, on reaching
// this call, runs calls and reports instead of checking. A child that has not reported by the
// deadline is killed and reaped.
Outcome inChild(const QString &folder, const std::function<int()> &calls, std::chrono::milliseconds deadline)
{
    if (const char *fd = std::getenv(kReportFd)) {
        warmUp(folder);
        std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
        if (refs) {
            std::fputs("5", refs); // resets the peak resident set
            std::fclose(refs);
        }
        Report report;
        const long residentBefore = statusField("VmRSS");
        const long virtualBefore = statusField("VmSize");
        const long peakBefore = statusField("VmPeak");
        const auto start = std::chrono::steady_clock::now();
        report.pictures = calls();
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report.residentGrowthKB = statusField("VmHWM") - residentBefore;
        const long peakAfter = statusField("VmPeak");
        report.virtualGrowthKB = peakAfter > peakBefore ? peakAfter - virtualBefore : 0;
        (void)!write(std::atoi(fd), &report, sizeof report);
        QDir(folder).removeRecursively();
        _exit(0);
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toStdString();
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        environment.emplace_back(*e);
    }
    environment.push_back(std::string(kReportFd) + "=3");
    std::vector<char *> envp;
    for (std::string &e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int rc = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    Outcome outcome;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start the child";
        close(fds[0]);
        return outcome;
    }
    pollfd waiting{fds[0], POLLIN, 0};
    if (poll(&waiting, 1, int(deadline.count())) == 1 &&
        read(fds[0], &outcome.report, sizeof outcome.report) == ssize_t(sizeof outcome.report)) {
        outcome.returned = true;
    } else {
        kill(child, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return outcome;
}

int picturesOf(const QString &path)
{
    int pictures = 0;
    pictures += bool(decodeFull(path));
    pictures += bool(decodeThumbnail(path, 144, true));
    pictures += bool(decodeThumbnail(path, 496, false));
    return pictures;
}

class HostileInput : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

// ---- Things that are not regular files ------------------------------------------------------------

struct SpecialCase {
    const char *description;
    const char *name;
    std::function<bool(const QString &)> make;
};

void PrintTo(const SpecialCase &c, std::ostream *out)
{
    *out << c.description;
}

class NotARegularFile : public HostileInput, public ::testing::WithParamInterface<SpecialCase>
{
};

TEST_P(NotARegularFile, IsNoPictureAndNeverBlocks)
{
    const SpecialCase &c = GetParam();
    const QString path = file(QString::fromUtf8(c.name));
    ASSERT_TRUE(c.make(path)) << "cannot make " << c.name;
    const Outcome outcome = inChild(
        dir.path(),
        [&] {
            const bool known = imagedecoding::sniff(path) != imagedecoding::Kind::Unknown ||
                               CGImageSource(path).kind() != imagedecoding::Kind::Unknown;
            return picturesOf(path) + int(known);
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(outcome.returned) << "a decoder blocked on " << c.description;
    EXPECT_EQ(outcome.report.pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularFile,
    ::testing::Values(
        SpecialCase{"FIFO named jpg", "photo.jpg", makeFifo},
        SpecialCase{"FIFO named png", "photo.png", makeFifo},
        SpecialCase{"FIFO named heic", "photo.heic", makeFifo},
        SpecialCase{"FIFO named nef", "photo.nef", makeFifo},
        SpecialCase{"FIFO named orf", "photo.orf", makeFifo},
        SpecialCase{"socket named jpg", "s.jpg", [](const QString &p) { return makeSocket(p, true); }},
        SpecialCase{"link to a FIFO", "link.jpg",
                    [](const QString &p) { return makeFifo(p + ".fifo") && makeLink(p, p + ".fifo"); }},
        SpecialCase{"character device named tif", "zero.tif",
                    [](const QString &p) { return makeLink(p, "/dev/zero"); }},
        SpecialCase{"terminal named dng", "tty.dng",
                    [](const QString &p) { return makeLink(p, "/dev/tty"); }}),
    [](const ::testing::TestParamInfo<SpecialCase> &info) { return caseName(info.param.description); });

// ---- A parser that never returns ------------------------------------------------------------------

struct LoopCase {
    const char *description;
    const char *name;
    QByteArray (*bytes)();
};

void PrintTo(const LoopCase &c, std::ostream *out)
{
    *out << c.description;
}

class EndlessRawParser : public HostileInput, public ::testing::WithParamInterface<LoopCase>
{
};

// Content sniffing hands the brand "crx " to LibRaw whatever the file is called. The loop at the
// top level is refused by the box check; the one a level down reaches LibRaw in its helper.
TEST_P(EndlessRawParser, GivesNoPictureWithinTheTimeLimit)
{
    const LoopCase &c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    write(name, c.bytes());
    ASSERT_EQ(QFileInfo(file(name)).size(), 67);
    const Outcome outcome = inChild(
        dir.path(),
        [&] {
            imagedecoding::raw::setTimeLimitMs(1500);
            return picturesOf(file(name));
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(outcome.returned) << "the decoder never returned";
    EXPECT_EQ(outcome.report.pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EndlessRawParser,
    ::testing::Values(LoopCase{"top level loop named cr3", "photo.cr3", crxEndlessLoop},
                      LoopCase{"top level loop named jpg", "photo.jpg", crxEndlessLoop},
                      LoopCase{"top level loop named tif", "photo.tif", crxEndlessLoop},
                      LoopCase{"nested loop named jpg", "nested.jpg", crxNestedEndlessLoop},
                      LoopCase{"nested loop named tif", "nested.tif", crxNestedEndlessLoop}),
    [](const ::testing::TestParamInfo<LoopCase> &info) { return caseName(info.param.description); });

// The hang one level down passes the box check and reaches LibRaw: the helper runs out of time, is
// killed and reaped, and the file is refused at once from then on.
TEST_F(HostileInput, AnOverrunningRawDecoderIsKilledReapedAndRemembered)
{
    write("nested.cr3", crxNestedEndlessLoop());
    const Outcome outcome = inChild(
        dir.path(),
        [&] {
            imagedecoding::raw::setTimeLimitMs(1500);
            const auto first = decodeThumbnail(file("nested.cr3"), 144, true);
            const auto again = decodeFull(file("nested.cr3"));
            const bool reaped = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
            return int(bool(first)) + int(bool(again)) + 10 * int(!first.error.contains("ran out of time")) +
                   100 * int(!again.error.contains("before")) + 1000 * int(!reaped);
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(outcome.returned) << "the decoder never returned";
    EXPECT_EQ(outcome.report.pictures, 0) << "1000s: a helper left unreaped, 100s: no memory of the overrun, "
                                             "10s: no time-out, units: pictures";
}

TEST_F(HostileInput, AHelperThatNeverAnswersIsKilledAtItsDeadline)
{
    write("never", "#!/bin/sh\nexec sleep 1000\n");
    ASSERT_TRUE(QFile::setPermissions(file("never"), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(rawfixtures::writeDng(file("raw.dng")));
    const Outcome outcome = inChild(
        dir.path(),
        [&] {
            imagedecoding::raw::setHelperProgram(file("never"));
            imagedecoding::raw::setTimeLimitMs(500);
            const auto result = decodeThumbnail(file("raw.dng"), 144, true);
            const bool reaped = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
            return int(bool(result)) + 10 * int(!reaped);
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.report.pictures, 0);
}

TEST_F(HostileInput, AMissingHelperMeansNoRawPicture)
{
    ASSERT_TRUE(rawfixtures::writeDng(file("raw.dng")));
    const Outcome outcome = inChild(
        dir.path(),
        [&] {
            imagedecoding::raw::setHelperProgram(file("no-such-helper"));
            return picturesOf(file("raw.dng"));
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.report.pictures, 0);
}

// ---- Small files that claim a lot of memory -------------------------------------------------------

struct BombCase {
    const char *description;
    const char *name;
    std::function<QByteArray()> bytes;
    bool shrinksOnLoad = false; // a small picture may come out of a bounded, scaled decode
};

void PrintTo(const BombCase &c, std::ostream *out)
{
    *out << c.description;
}

class SmallFileBomb : public HostileInput, public ::testing::WithParamInterface<BombCase>
{
};

TEST_P(SmallFileBomb, StaysUnder100MBAndGivesNoPicture)
{
    const BombCase &c = GetParam();
    const QByteArray bytes = c.bytes();
    ASSERT_LT(bytes.size(), 1 << 20) << "the case must be a file under 1 MB";
    write(QString::fromUtf8(c.name), bytes);
    const QString path = file(QString::fromUtf8(c.name));
    const Outcome outcome = inChild(
        dir.path(), [&] { return picturesOf(path); }, std::chrono::seconds(120));
    ASSERT_TRUE(outcome.returned);
    const Report &r = outcome.report;
    std::printf("[ measure  ] %s: %d bytes, %d pictures, peak resident +%ld KB, peak address space +%ld KB, "
                "%.3f s\n",
                c.description, int(bytes.size()), r.pictures, r.residentGrowthKB, r.virtualGrowthKB,
                r.seconds);
    EXPECT_LT(r.residentGrowthKB, 100 * 1024);
    EXPECT_LT(r.virtualGrowthKB, 100 * 1024);
    if (!c.shrinksOnLoad) {
        EXPECT_EQ(r.pictures, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmallFileBomb,
    ::testing::Values(BombCase{"PNG tEXt chunk declaring 1.3 GB", "text.png",
                               [] { return pngWithOverlongChunk("tEXt", 1'300'000'000u); }},
                      BombCase{"PNG zTXt chunk declaring 1.9 GB", "ztext.png",
                               [] { return pngWithOverlongChunk("zTXt", 1'900'000'000u); }},
                      BombCase{"PNG iCCP chunk declaring 1.9 GB", "icc.png",
                               [] { return pngWithOverlongChunk("iCCP", 1'900'000'000u); }},
                      BombCase{"PNG IDAT declaring 1.9 GB", "idat.png",
                               [] { return pngWithOverlongChunk("IDAT", 1'900'000'000u); }},
                      BombCase{"PNG of 10000 x 10000 deflated zeros", "deflate.png",
                               [] { return pngDeflateBomb(10000, 10000); }},
                      BombCase{"TIFF strip declaring 1.3 GB past the end", "strip.tif",
                               [] {
                                   return tiff({12000, 12000, false, 1'300'000'000u, 0, 64});
                               }},
                      BombCase{"TIFF strip offset past the end", "offset.tif",
                               [] {
                                   return tiff({12000, 12000, false, 0, 900'000'000u, 64});
                               }},
                      BombCase{"TIFF of 10000 x 10000 deflated zeros", "deflate.tif",
                               [] {
                                   return tiff({10000, 10000, true, 0, 0, 0});
                               }},
                      BombCase{"JPEG header claiming 12000 x 12000", "header.jpg",
                               [] { return jpegHeaderOnly(12000, 12000); }, true},
                      BombCase{"progressive JPEG header claiming 12000 x 12000", "progressive.jpg",
                               [] { return jpegHeaderOnly(12000, 12000, true); }}),
    [](const ::testing::TestParamInfo<BombCase> &info) { return caseName(info.param.description); });

TEST_F(HostileInput, AJpegOfEndlessScansIsRefused)
{
    write("few.jpg", progressiveJpegWithRepeatedScan(0));
    write("many.jpg", progressiveJpegWithRepeatedScan(400));
    EXPECT_TRUE(decodeFull(file("few.jpg"))) << "an ordinary progressive JPEG decodes";
    EXPECT_TRUE(decodeThumbnail(file("few.jpg"), 144, true));
    EXPECT_FALSE(decodeFull(file("many.jpg")));
    EXPECT_FALSE(decodeThumbnail(file("many.jpg"), 144, true));
}

TEST_F(HostileInput, OrdinaryPicturesStillDecodeUnderTheChecks)
{
    // The checks refuse what a file cannot hold, not large honest pictures.
    QImage photo(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
        }
    }
    // A flat 24-megapixel photo (a snowfield, a night sky) compresses to well under a megabyte,
    // and is still a picture.
    QImage flat(6000, 4000, QImage::Format_RGB32);
    flat.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(file("photo.png")));
    ASSERT_TRUE(photo.save(file("photo.jpg"), "JPEG", 85));
    ASSERT_TRUE(photo.save(file("photo.tif")));
    ASSERT_TRUE(flat.save(file("flat.png")));
    ASSERT_TRUE(flat.save(file("flat.jpg"), "JPEG", 50));
    ASSERT_TRUE(rawfixtures::writeDng(file("raw.dng"), {640, 480, 1, {}}));
    for (const char *name : {"photo.png", "photo.jpg", "photo.tif", "flat.png", "flat.jpg", "raw.dng"}) {
        SCOPED_TRACE(name);
        const auto full = decodeFull(file(name));
        ASSERT_TRUE(full) << full.error.toStdString();
        EXPECT_FALSE(full.image.isNull());
        EXPECT_TRUE(decodeThumbnail(file(name), 144, true));
    }
}

} // namespace
