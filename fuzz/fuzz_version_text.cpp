// The update server's reply body, from the wire to the offer: a loopback HTTPS server answers
// the version file's address with the input, and the check decides whether it offers an update
// and with what text.
#include "fuzz/FuzzSupport.h"

#include "app/updatecheck.h"
#include "tests/support/HttpsServer.h"

#include <cstdio>

namespace
{

HttpsServer *server = nullptr;

// What the check does with a reply: the version text, or no offer at all.
QString offerFor()
{
    const QString text = updatecheck::fetchversiontext(updatecheck::versionfileurl());
    if (text.isEmpty() || !updatecheck::isnewer(text, updatecheck::cutversion(QStringLiteral("2.1.3")))) {
        return {};
    }
    return QStringLiteral("There is an Updated Version ") + text +
           QStringLiteral(" available. Do You Want to Download It Now ?");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    server = new HttpsServer;
    if (!server->start()) {
        std::fprintf(stderr, "The loopback server did not start: %s\n", qPrintable(server->error()));
        std::abort();
    }
    setenv("ORVANE_UPDATE_SERVER", server->baseUrl().toUtf8().constData(), 1);
    setenv("ORVANE_UPDATE_CA", server->caFile().toUtf8().constData(), 1);
    setenv("ORVANE_UPDATE_TIMEOUT_MS", "4000", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    server->setReply(QStringLiteral("/ver/orvane.txt"), HttpsServer::Reply{200, body, false});
    (void)offerFor();
    return 0;
}
