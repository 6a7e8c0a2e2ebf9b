#pragma once

#include "platform/framework/HttpClient.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"
#include "tests/support/HttpsServer.h"

// Points the update check at a loopback server, trusting its authority, with a time-out short
// enough that an unanswered request does not hold a test up.
inline void pointUpdateCheckAt(const HttpsServer &server)
{
    setMakerServerBase(server.baseUrl());
    HttpClient::setDefaults(1500, server.caFile());
}

// Returns the update check to its production settings.
inline void forgetUpdateServer()
{
    setMakerServerBase({});
    HttpClient::setDefaults(0, {});
}

// Puts the scripted message box, message dialog and URL opener in place; null pointers return
// to the desktop's own.
inline void useServices(MessageBoxService *box, MessageDialogService *dialogs, UrlOpener *urls)
{
    MessageBoxService::setInstance(box);
    MessageDialogService::setInstance(dialogs);
    UrlOpener::setInstance(urls);
}
