#pragma once

#include "platform/imageio/ImageDecoding.h"

// The camera raw types through LibRaw, which recognises a raw file by its content. Pictures are
// handed out unturned (LibRaw's own flip is switched off), like every other decoder's.
//
// LibRaw's parsers can loop for ever on a damaged file (a CR3 header of 67 bytes is enough) and
// cannot be stopped from inside the process, so the application never calls LibRaw itself: the
// calls below run it in the helper program orvane-rawdecode, which is killed and reaped when it
// overruns its time limit. The same limits on pixels and bytes hold on both sides of the pipe.
namespace imagedecoding::raw
{

Result decodeFull(const QString &path);
// The embedded preview when there is one, otherwise (when fromImageIfAbsent) a half-size decode.
Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent);

// The turn that LibRaw's own tools (half_mt among them) apply to a raw file's output, as an
// orientation value: 1 (none), 3, 6 or 8; 1 when the file cannot be read.
int converterOrientation(const QString &path);

// The time the helper is given for one file: what setTimeLimitMs gave, else ORVANE_RAW_TIMEOUT_MS
// when set, otherwise 10 s.
int timeLimitMs();
// Sets the time limit in process (0 or less: back to the setting or the default).
void setTimeLimitMs(int milliseconds);
// Runs another program as the helper (tests try a missing or a stalling one); empty: the real one.
void setHelperProgram(const QString &program);

} // namespace imagedecoding::raw

// LibRaw called in this very process, with no time limit: for tests and the raw benchmark, which
// compare it with the helper program's results, never for the application. Same results as above.
namespace imagedecoding::raw::inprocess
{

Result decodeFull(const QString &path);
Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent);
// The raw file's flip as an orientation value (1, 3, 6 or 8); 0 when the file cannot be read.
int flipOrientation(const QString &path);

// The same decodes of a raw file held in memory.
Result decodeFull(const QByteArray &bytes);
Result decodeThumbnail(const QByteArray &bytes, int maxPixelSize, bool fromImageIfAbsent);

} // namespace imagedecoding::raw::inprocess
