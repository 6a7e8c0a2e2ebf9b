#pragma once

#include <QString>
#include <QStringList>

// The name tests of the photo list.
namespace photolist {

// The adders' endings test on a file name: the last 4 (or 5) characters of the name, or the whole
// name when shorter, compared with each ending ignoring letter case. ".HEIC" counts only when
// acceptHeic is true.
bool isAcceptedName(const QString &name, bool acceptHeic);

// Whether this system counts as one that takes HEIC photos from drops and folder walks. HEIC is
// decoded here through libheif on every system, so it always does.
bool heicOnThisSystem();

// The picture makers' ending test: whether the full path ends in one of the endings, letters
// compared without regard to case.
bool endsInAny(const QString &path, const QStringList &endings);

// The ending groups of the picture makers, as the system writes them.
const QStringList &fullImageEndings(); // ".JPG", ".JPEG", ".JFIF", ".JPe", ".HEIC"
const QStringList &converterEndings(); // ".ORF", ".MRW", ".SRW"

} // namespace photolist
