// orvane-rawdecode: runs LibRaw on the file given as standard input and writes what it made to
// standard output (see RawExtract.h). The application runs it for every raw decode, with a time
// limit, and kills it past that. It links LibRaw and the C++ library only, so it starts quickly.
#include "platform/imageio/raw/RawExtract.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace imagedecoding::raw;

// AddressSanitizer reserves terabytes of address space for its shadow memory, so under it an
// address-space limit only makes every later allocation fail; the CPU limit and LibRaw's own
// memory limit still hold there.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER
#endif
#endif

namespace
{

bool writeFully(const void *data, std::size_t length)
{
    auto *bytes = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t put = ::write(1, bytes, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        length -= std::size_t(put);
    }
    return true;
}

int answer(const extract::Output &out, int orientation)
{
    wire::Header header;
    header.kind = out.kind;
    header.width = out.width;
    header.height = out.height;
    header.orientation = orientation;
    const std::string text = out.error.substr(0, wire::kMaxText);
    header.textLength = std::int32_t(text.size());
    header.dataLength = std::int64_t(out.data.size());
    const bool ok = writeFully(&header, sizeof header) && writeFully(text.data(), text.size()) &&
                    writeFully(out.data.data(), out.data.size());
    return ok ? 0 : 1;
}

void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

} // namespace

// Arguments: the mode (full, thumbnail, half or orientation), whether a thumbnail may be made from
// the image (1 or 0), the pixel limit and LibRaw's memory limit in MB, the CPU limit in seconds.
int main(int argc, char **argv)
{
    // Never outlive the application, never dump a core, and stop on runaway use even should the
    // application's deadline be missed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    setLimit(RLIMIT_CORE, 0);
#ifndef ORVANE_ADDRESS_SANITIZER
    setLimit(RLIMIT_AS, rlim_t(4) << 30);
#endif
    if (argc < 6) {
        return 2;
    }
    setLimit(RLIMIT_CPU, rlim_t(std::max(1, std::atoi(argv[5]))));
    const std::string mode = argv[1];
    const bool fromImage = std::strcmp(argv[2], "1") == 0;
    const extract::Limits limits{std::atoll(argv[3]), unsigned(std::atoi(argv[4]))};
    // The application hands the file over as standard input, already checked to be a regular file.
    const char *path = "/proc/self/fd/0";
    if (mode == "orientation") {
        return answer({}, extract::flipOrientation(path, limits));
    }
    const extract::Mode what = mode == "thumbnail" ? extract::Mode::Thumbnail
                               : mode == "half"    ? extract::Mode::HalfSize
                                                   : extract::Mode::Full;
    return answer(extract::run(path, what, fromImage, limits), 0);
}
