// exiftool's answers to the readers' "-s -s -s" queries, as the readers and the detail panel take
// them: the bytes become text as the shell hands them over, a coordinate answer is read as a
// number and written back as coordinate text, a notes or keywords answer is checked for blanks
// and warnings, and a date text is cut into its fields and shown as a date.
#include "fuzz/FuzzSupport.h"

#include "mainwindow/Window1.h"
#include "platform/framework/Date.h"
#include "platform/framework/Text.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (!text::isBlank(answer)) {
        const double degrees = text::val(answer);
        (void)text::fromDouble(degrees);
        (void)text::format(degrees, QStringLiteral("####.######"));
        (void)text::equals(text::trim(answer), QStringLiteral("S"));
    }
    (void)text::indexOf(answer, QStringLiteral("Warning"));

    const Date taken = Window1::sqldatetodate(answer);
    (void)taken.longDate();
    (void)taken.longTime();
    return 0;
}
