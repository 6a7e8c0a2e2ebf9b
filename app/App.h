#pragma once

#include "platform/framework/Application.h"

#include <QString>

// The application object: its version data, its open and close events, the menu handlers bound
// by item name at start-up, and the update check.
class App : public Application
{
    Q_OBJECT
  public:
    // The one application object that start-up registered.
    static App *instance();

    // The Info.plist key whose value is the local version.
    QString pappversion = QStringLiteral("CFBundleVersion");

    bool Event_CancelClose() override;
    void Event_Close() override;
    void Event_Open() override;
    bool _AboutOrvane_Action();
    bool _HelpOnlineHelpMenu_Action();
    bool _mClearList_Action();
    bool _mLoadFolders_Action();
    bool _nLoadFiles_Action();
    bool _FileCheckforUpdates_Action();
    QString getplistinfo(const QString &key);
    bool messagedlg(const QString &text);
    void referencemapkit();
    void CheckforUpdates(bool showmessages);
    void Constructor();
};
