/*
 * Runs the window's opening, activation and resizing, and the wide button along its bottom edge.
 * Opening empties the details and the list, creates the geocoder with its two answer handlers,
 * then starts the engine, refreshes and attaches a toolbar. Activation repeats the refresh, the
 * toolbar and the photo count. The geocoding code uses getcoord and creversegeo without checking
 * them, so Event_Open must come before any lookup. Steps are named to steptrace before they run,
 * so the last name belongs to the step that was under way.
 */
#include "mainwindow/Window1.h"

#include "app/NSToolbarMain.h"
#include "app/updatecheck.h"
#include "map/clgeocodercomplete.h"
#include "map/clreversegeocodercomplete.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/StepTrace.h"
#include "platform/corelocation/CLGeocoder.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/services/ShowURL.h"

namespace
{

// A new toolbar each time, so its pictures follow the appearance in force now.
void installtoolbar(Window1 &window)
{
    steptrace::step(QStringLiteral("toolbar: new NSToolbarMain"));
    auto toolbar = std::make_shared<NSToolbarMain>();
    toolbar->Constructor();
    steptrace::step(QStringLiteral("toolbar: Maintoolbar"));
    // The window shares ownership, so the toolbar outlives this function; the assignment also
    // releases the window's hold on the previous one.
    window.Maintoolbar = toolbar;
    steptrace::step(QStringLiteral("toolbar: attach"));
    NSWindow native(window.qtWindow());
    native.setToolbar(toolbar);
    steptrace::step(QStringLiteral("toolbar: visible"));
    native.setToolbarVisible(true);
}

} // namespace

void Window1::Event_Open()
{
    steptrace::step(QStringLiteral("cleardetails"));
    cleardetails(true);
    steptrace::step(QStringLiteral("PhotoList rows removed"));
    PhotoList()->RemoveAllRows();
    steptrace::step(QStringLiteral("numberofphotos"));
    numberofphotos()->setText(dorowcount());
    steptrace::step(QStringLiteral("transparency"));
    NSWindow(qtWindow()).setTransparency(2);
    steptrace::step(QStringLiteral("getcoord"));
    getcoord = std::make_shared<CLGeocoder>();
    steptrace::step(QStringLiteral("cgeo"));
    cgeo = std::make_shared<clgeocodercomplete>();
    steptrace::step(QStringLiteral("creversegeo"));
    creversegeo = std::make_shared<clreversegeocodercomplete>();
    steptrace::step(QStringLiteral("thefilename"));
    thefilename()->setText(QString());
    steptrace::step(QStringLiteral("height 648"));
    Window1::instance()->setHeight(648);
    steptrace::step(QStringLiteral("startengine"));
    startengine();
    steptrace::step(QStringLiteral("refresh"));
    Refresh(true);
    installtoolbar(*this);
    steptrace::step(QStringLiteral("numberofphotos"));
    // Counted again because startengine and Refresh have run since the first count, which was
    // taken just after the list was emptied.
    numberofphotos()->setText(dorowcount());
}

void Window1::Event_Activate()
{
    steptrace::step(QStringLiteral("refresh"));
    Refresh(true);
    installtoolbar(*this);
    steptrace::step(QStringLiteral("numberofphotos"));
    numberofphotos()->setText(dorowcount());
}

// The toolbar and the photo count are left alone here, since a new size changes neither.
void Window1::Event_Resized()
{
    steptrace::step(QStringLiteral("refresh"));
    Refresh(true);
    steptrace::step(QStringLiteral("update now"));
    UpdateNow();
}

void Window1::BevelButton2_Open(PushButton *button)
{
    button->setCaption(
        QStringLiteral("To Edit the Coordinates and Notes, Check out our Plumeris App on our website"));
}

void Window1::BevelButton2_Action(PushButton *)
{
    // The address is asked for at each press and not kept.
    ShowURL(updatecheck::siblingproducturl());
}
