// The bundle's Info.plist as the update check reads it: the version under its key, cut to three
// parts and compared with a server's version.
#include "fuzz/FuzzSupport.h"

#include "app/updatecheck.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeInput(QStringLiteral("Info.plist"), data, size);
    for (const QString key : {QStringLiteral("CFBundleVersion"), QStringLiteral("CFBundleShortVersionString")}) {
        const QString local = updatecheck::cutversion(updatecheck::readplistvalue(path, key));
        (void)updatecheck::isnewer(QStringLiteral("2.1.4"), local);
    }
    return 0;
}
