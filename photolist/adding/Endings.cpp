/*
 * Decides by the end of a file name whether a photo is accepted and which group it falls in. It
 * looks at the text alone and never opens the file.
 */
#include "photolist/adding/Endings.h"

namespace photolist {

namespace {

const QStringList &fourCharacterEndings()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList endings = {".JPG", ".JPE", ".CR2", ".CR3", ".NEF", ".NRW", ".MRW",
                                        ".PEF", ".3FR", ".MEF", ".RAF", ".RW2", ".SRW", ".DNG",
                                        ".PNG", ".TIF", ".ORF", ".SR2", ".ARW"};
    return endings;
}

const QStringList &fiveCharacterEndings()
{
    static const QStringList endings = {".JPEG", ".JFIF", ".TIFF"};
    return endings;
}

} // namespace

bool isAcceptedName(const QString &name, bool acceptHeic)
{
    // The lists are split by length because the whole cut must equal an ending: "a.jpeg" gives
    // "jpeg", which matches nothing, then ".jpeg", which matches. An ending put in the wrong list
    // would never match.
    const QString last4 = name.right(4);
    const QString last5 = name.right(5);
    for (const QString &ending : fourCharacterEndings()) {
        if (last4.compare(ending, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    for (const QString &ending : fiveCharacterEndings()) {
        if (last5.compare(ending, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return acceptHeic && last5.compare(QLatin1String(".HEIC"), Qt::CaseInsensitive) == 0;
}

bool heicOnThisSystem()
{
    return true;
}

bool endsInAny(const QString &path, const QStringList &endings)
{
    for (const QString &ending : endings) {
        if (path.endsWith(ending, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

const QStringList &fullImageEndings()
{
    // The mixed case of ".JPe" makes no difference to endsInAny, which ignores case.
    static const QStringList endings = {".JPG", ".JPEG", ".JFIF", ".JPe", ".HEIC"};
    return endings;
}

const QStringList &converterEndings()
{
    static const QStringList endings = {".ORF", ".MRW", ".SRW"};
    return endings;
}

} // namespace photolist
