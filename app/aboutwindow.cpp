/*
 * Builds the about window from fixed rectangles and reacts to clicks and keys in it. Layout sets
 * size and colours, CreateControls adds the picture and labels, and Event_Open writes the version
 * and year into labels that must exist by then. Event filters on the content area and the support
 * label send input to the handlers, whose return value decides whether an event goes further.
 * Controls are found again by name, so the names in the table and in the accessors must agree.
 */
#include "app/aboutwindow.h"

#include "app/App.h"
#include "app/BundlePictures.h"
#include "app/updatecheck.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/NSFont.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/framework/HttpClient.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/services/ShowURL.h"

#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace
{

const char *const kFormats =
    "Supports JPEG. HEIC and the following RAW Formats - Adobe RAW (DNG), Canon RAW (CR2 & CR3), "
    "Fujifilm RAW (RAF), Hasselblad RAW (3FR), Mamiya RAW (MEF), Minolta RAW (MRW), Nikon RAW "
    "(NEF & NRW), Olympus RAW (ORF), Pentax RAW (PEF) and Sony RAW (SR2 && ARW)";

} // namespace

QString supportemail()
{
    return makerSupportAddress();
}

// Reuses the live window, so repeated menu choices do not stack up copies. Callers must not delete
// the result.
aboutwindow *aboutwindow::instance()
{
    if (auto *open = Window::live<aboutwindow>()) {
        return open;
    }
    return new aboutwindow(); // a window ends itself when it is closed
}

// Called here because virtual calls reach aboutwindow's overrides in this constructor; in the base
// class's constructor they would not.
aboutwindow::aboutwindow()
{
    build();
}

void aboutwindow::Layout()
{
    setSize(312, 434);
    // Minimum and maximum equal the size set above, which pins the window at 312 by 434.
    setMinimumSize(312, 434);
    setMaximumSize(312, 434);
    setResizable(false);
    setTitle(QStringLiteral("About Orvane"));
    setCentredOnScreen(true);
    NSWindow native(qtWindow());
    native.setCloseOnlyTitleBar();
    // 0x42 is 66 in each channel, a dark grey that the white labels stand out against.
    native.setBackgroundColor(QColor(0x42, 0x42, 0x42));
    // Presses on the background arrive at the content widget, so the filter there is what lets
    // eventFilter see them.
    contentWidget()->installEventFilter(this);
}

void aboutwindow::CreateControls()
{
    _CreateControls0();
}

void aboutwindow::_CreateControls0()
{
    auto *picture = new ImageWell(QStringLiteral("aboutpicture"));
    picture->setImage(Orvane256());
    // Spans 30 to 280 across the window's 312, which leaves 30 on the left and 32 on the right.
    picture->designedRect = QRect(30, 0, 250, 250);
    // Set before AddControl, so the handler is in place whenever the control opens.
    picture->Open = [this, picture] { aboutpicture_Open(picture); };
    AddControl(picture);

    struct Design {
        const char *name;
        QRect rect;
        QString text;
        const char *font;
        double size;
        bool white;
        bool multiline;
    };
    // The heading and the address form two lines, so this label's row must have multiline set.
    const QString contact = QStringLiteral("Support Email\r") + supportemail();
    const Design labels[] = {
        {"version", {198, 256, 114, 20}, QStringLiteral("version"), "SF Pro", 0, true, false},
        {"copyright",
         {0, 408, 310, 21},
         QStringLiteral("\u00a9 <year> The Orvane Developers"),
         "SF Pro",
         11,
         true,
         false},
        {"contactinfo", {0, 377, 310, 37}, contact, "SF Pro", 10, true, true},
        {"version1", {0, 248, 223, 33}, QStringLiteral("Orvane"), "Apple Chancery", 16, true, false},
        {"Label1", {10, 290, 300, 79}, QString::fromUtf8(kFormats), "SF Pro", 9, false, true},
    };
    for (const Design &design : labels) {
        auto *label = new Label(QString::fromLatin1(design.name));
        label->designedRect = design.rect;
        label->setFont(NSFont::fontWithName(QString::fromLatin1(design.font), design.size, true));
        label->setBold(true);
        label->setAlignment(Label::Alignment::Center);
        label->setMultiline(design.multiline);
        label->setTextColor(design.white ? Qt::white : Qt::black);
        // A carriage return ends a line, as on the platform the design comes from.
        QString text = design.text;
        // replace edits in place, which is why a copy is taken from the constant row.
        label->setText(text.replace(QLatin1Char('\r'), QLatin1Char('\n')));
        AddControl(label);
    }
    // The lookup works only after the loop has added the label.
    Label *contactLabel = contactinfo();
    contactLabel->setSelectable(true);
    // The label has its own widget, which receives the presses and keys on it, so the content
    // area's filter alone would not catch them here.
    contactLabel->widget()->installEventFilter(this);
    // Label1 draws black on its own light background, in either appearance.
    Label1()->setBackgroundColor(QColor(0xec, 0xec, 0xec));
}

ImageWell *aboutwindow::aboutpicture() const
{
    return control<ImageWell>(QStringLiteral("aboutpicture"));
}

Label *aboutwindow::version() const
{
    return control<Label>(QStringLiteral("version"));
}

Label *aboutwindow::copyright() const
{
    return control<Label>(QStringLiteral("copyright"));
}

Label *aboutwindow::contactinfo() const
{
    return control<Label>(QStringLiteral("contactinfo"));
}

Label *aboutwindow::version1() const
{
    return control<Label>(QStringLiteral("version1"));
}

Label *aboutwindow::Label1() const
{
    return control<Label>(QStringLiteral("Label1"));
}

// Scaling the axes independently stretches the picture to fill its rectangle. The rectangle is 250
// by 250, so a square picture keeps its proportions.
void aboutwindow::aboutpicture_Open(ImageWell *well)
{
    NSImageView view(well);
    view.setImageFrameStyle(NSImageView::NSImageFrameNone);
    view.setImageScaling(NSImageView::NSImageScaleAxesIndependently);
}

// The key is not examined, so any key press on the label starts an e-mail. True makes eventFilter
// consume the event.
bool aboutwindow::contactinfo_KeyDown(Label *, const QString &)
{
    ShowURL(QStringLiteral("mailto:") + supportemail());
    return true;
}

// The position does not matter, and neither does the mouse button, as eventFilter passes on every
// kind of press.
bool aboutwindow::contactinfo_MouseDown(Label *, int, int)
{
    ShowURL(QStringLiteral("mailto:") + supportemail());
    return true;
}

// Hides the window without closing it. False lets the press continue to the base class's filter.
bool aboutwindow::Event_MouseDown(int, int)
{
    Hide();
    return false;
}

void aboutwindow::Event_Open()
{
    App *app = App::instance();
    // With the version set at start-up this reads "v 2.1.3"; without an App only "v " remains.
    version()->setText(QStringLiteral("v ") + (app ? app->Version.LongVersion : QString()));
    const QString year = QString::number(QDate::currentDate().year());
    QString text = copyright()->Text();
    // Once the year has been filled in, the mark is gone and indexOf gives -1, so running this
    // again leaves the text alone.
    const qsizetype at = text.indexOf(QLatin1String("<year>"));
    if (at >= 0) {
        // 6 is the length of "<year>".
        text.replace(at, 6, year);
    }
    copyright()->setText(text);
    NSWindow(qtWindow()).setTransparency(2);
}

// Returning true stops Qt from delivering the event to the watched widget; false lets it through.
bool aboutwindow::eventFilter(QObject *watched, QEvent *event)
{
    // The content area's filter is installed separately from the creation of the labels, so the
    // lookup may find none and is tested before use.
    Label *contact = contactinfo();
    if (contact && watched == contact->widget()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The position is relative to the watched widget and may be fractional; the cast drops
            // the fraction, so 10.7 becomes 10.
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            if (contactinfo_MouseDown(contact, int(at.x()), int(at.y()))) {
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            if (contactinfo_KeyDown(contact, static_cast<QKeyEvent *>(event)->text())) {
                return true;
            }
        }
    } else if (watched == contentWidget() && event->type() == QEvent::MouseButtonPress) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        if (Event_MouseDown(int(at.x()), int(at.y()))) {
            return true;
        }
    }
    // Whatever no handler consumed still goes to the base class, which may have filtering of its
    // own.
    return Window::eventFilter(watched, event);
}
