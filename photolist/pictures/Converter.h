#pragma once

#include <QString>

#include <memory>

class WorkingBitmap;

// The runs of the bundled raw converter half_mt, which writes its output next to the photo as the
// photo's path followed by ".ppm" (option " -w ") or ".tiff" (option " -w -T ").
//
// A file that already bears the output's name belongs to the user and is never overwritten or
// deleted: before the run it is renamed aside in the same folder (without replacing anything), and
// it is renamed back on every way out of the run, failures included. When it cannot be moved aside
// the converter is not run at all.
namespace photolist {

// The converter's picture, or none when half_mt is missing, the photo is no regular file, the run
// failed (past Shell's time limit it is killed) or it wrote no output. An output that
// exists but cannot be decoded is an error (thrown); it stays next to the photo unless a user's
// file of that name had to be put back in its place.
std::shared_ptr<WorkingBitmap> runConverter(const QString &photoPath, const QString &options,
                                            const QString &outputEnding);

} // namespace photolist
