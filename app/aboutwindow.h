#pragma once

#include "platform/framework/Window.h"

class ImageWell;
class Label;

// The about window: the product picture, name, version, supported formats, the support e-mail
// line and the copyright line with the year. A click on the background hides it (the instance
// stays); a click or key on the support line starts a new e-mail.
class aboutwindow : public Window
{
    Q_OBJECT
  public:
    // The open about window, or a new one.
    static aboutwindow *instance();

    ImageWell *aboutpicture() const;
    Label *version() const;
    Label *copyright() const;
    Label *contactinfo() const;
    Label *version1() const;
    Label *Label1() const;

    void aboutpicture_Open(ImageWell *well);
    bool contactinfo_KeyDown(Label *label, const QString &key);
    bool contactinfo_MouseDown(Label *label, int x, int y);
    bool Event_MouseDown(int x, int y);

  protected:
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void Event_Open() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    aboutwindow();
};

// The support address shown in the about window and used in its "mailto:" link.
QString supportemail();
