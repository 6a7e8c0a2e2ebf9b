#pragma once

#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"
#include "tests/support/HttpsServer.h"

#include <cstdlib>

// Points the update check at a loopback server, trusting its authority, with a time-out short
// enough that an unanswered request does not hold a test up.
inline void pointUpdateCheckAt(const HttpsServer &server)
{
    setenv("ORVANE_UPDATE_SERVER", server.baseUrl().toUtf8().constData(), 1);
    setenv("ORVANE_UPDATE_CA", server.caFile().toUtf8().constData(), 1);
    setenv("ORVANE_UPDATE_TIMEOUT_MS", "1500", 1);
}

// Returns the update check to its production settings.
inline void forgetUpdateServer()
{
    unsetenv("ORVANE_UPDATE_SERVER");
    unsetenv("ORVANE_UPDATE_CA");
    unsetenv("ORVANE_UPDATE_TIMEOUT_MS");
}

// Puts the scripted message box, message dialog and URL opener in place; null pointers return
// to the desktop's own.
inline void useServices(MessageBoxService *box, MessageDialogService *dialogs, UrlOpener *urls)
{
    MessageBoxService::setInstance(box);
    MessageDialogService::setInstance(dialogs);
    UrlOpener::setInstance(urls);
}
