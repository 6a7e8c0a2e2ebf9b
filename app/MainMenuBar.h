#pragma once

#include "platform/framework/Menu.h"

#include <QAction> // Menu.h hands out QAction pointers

// The application's one menu bar. Its items carry no code: start-up binds App's handlers to them
// by item name. On Linux the application-menu items stand in the Help menu, where users look for
// them, and the quit item ends the File menu.
class MainMenuBar : public MenuBar
{
    Q_OBJECT
  public:
    // The single instance, built on the first call.
    static MainMenuBar *instance();

    void Untitled0();

  private:
    MainMenuBar();
};

// The update-check item of the application's installed menu bar, or none.
MenuItem *FileCheckforUpdates();
