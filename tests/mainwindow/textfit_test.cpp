// At the designed geometry every text that a control can show fits it, whatever the desktop's
// font size: each text is measured in the font that its control really uses.
#include "app/aboutwindow.h"
#include "mainwindow/Window1.h"
#include "platform/appkit/NSWindow.h"
#include "platform/corelocation/Gazetteer.h"
#include "platform/framework/Date.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace
{

// The date label's text as the photo details make it: the long date, a blank, the long time
// without its time-zone name.
QString longDateAndTime(const QLocale &locale, const QDateTime &moment)
{
    // Apostrophes in a Qt time format enclose literal text, so quoted flips at each one and a t
    // inside quotes is kept. A doubled apostrophe flips it twice and leaves the state as it was.
    // "h:mm:ss AP t" becomes "h:mm:ss AP ".
    QString time = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : time) {
        quoted ^= c == u'\'';
        if (quoted || c != u't') {
            kept += c;
        }
    }
    // The format is trimmed because dropping the zone leaves the blank that stood beside it, which
    // would widen the text.
    return locale.toString(moment.date(), QLocale::LongFormat) + u' ' +
           locale.toString(moment.time(), kept.trimmed());
}

// The widest date text of every English locale in the given font: every day of a leap-year
// cycle (so every weekday meets every month and day) at hours of each width.
QStringList widestDates(const QFont &font)
{
    const QFontMetrics metrics(font);
    // The C locale has a language of its own, so a match on English does not return it and it is
    // added by hand.
    QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::English, QLocale::AnyScript, QLocale::AnyTerritory);
    locales << QLocale::c();
    QStringList widest;
    QSet<QString> formats;
    for (const QLocale &locale : locales) {
        // Locales that agree in both formats and in the sample names, Wednesday and September, are
        // taken to make the same texts and are measured once. This saves 2922 days times 5 hours,
        // or 14610 measurements, for each repeat.
        const QString key = locale.dateFormat(QLocale::LongFormat) + locale.timeFormat(QLocale::LongFormat) +
                            locale.dayName(3) + locale.monthName(9);
        if (formats.contains(key)) {
            continue;
        }
        formats.insert(key);
        QString best;
        for (QDate day(2021, 1, 1); day < QDate(2029, 1, 1); day = day.addDays(1)) {
            // On a 12-hour clock these read 12 AM, 10 AM, 12 PM, 6 PM and 11 PM, so both halves of
            // the day and both digit counts occur. Minute and second stay fixed.
            for (int hour : {0, 10, 12, 18, 23}) {
                const QString text = longDateAndTime(locale, QDateTime(day, QTime(hour, 58, 38)));
                if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(best)) {
                    best = text;
                }
            }
        }
        widest << best;
    }
    // The program's own text for the system locale takes the same form.
    const QDateTime sample(QDate(2023, 9, 27), QTime(18, 22, 31));
    const Date date(sample);
    // The measured texts come from longDateAndTime and not from Date, so this ties the two
    // together. If they differ, the test fails but still goes on with the list.
    EXPECT_EQ(date.longDate() + u' ' + date.longTime(), longDateAndTime(QLocale::system(), sample));
    return widest;
}

// The widest texts of a list in a font.
QString widest(const QStringList &texts, const QFont &font)
{
    // Width is measured in the given font, since the longest string is not necessarily the widest.
    // The first of equally wide texts wins, and an empty list gives an empty text.
    const QFontMetrics metrics(font);
    QString best;
    for (const QString &text : texts) {
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(best)) {
            best = text;
        }
    }
    return best;
}

// Whether a text fits a rectangle in a font: on one line, or wrapped at words.
::testing::AssertionResult fits(const QString &what, const QString &text, const QFont &font,
                                const QRect &room, bool multiline)
{
    const QFontMetrics metrics(font);
    QRect needed;
    if (multiline) {
        // The height of 100000 leaves the width as the only limit on wrapping. Words are not
        // broken, so a single word wider than the room makes the rectangle too wide and the check
        // fails.
        needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
    } else {
        // One line needs the full font height, even when the text has no letters that reach below
        // the baseline.
        needed = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
    }
    if (needed.width() <= room.width() && needed.height() <= room.height()) {
        return ::testing::AssertionSuccess();
    }
    // QFontInfo names the font that was really matched, which can differ from the one asked for
    // and explain a failure on one machine only.
    return ::testing::AssertionFailure()
           << what.toStdString() << ": \"" << text.toStdString() << "\" needs " << needed.width() << " x "
           << needed.height() << " in " << room.width() << " x " << room.height() << " ("
           << QFontInfo(font).family().toStdString() << " " << QFontInfo(font).pixelSize() << " px)";
}

::testing::AssertionResult labelFits(Label *label, const QString &text)
{
    // The contents rectangle leaves out the frame but not the label's margin, so the margin comes
    // off each side: 100 pixels with a margin of 2 leave 96 for the text.
    QLabel *view = label->label();
    const int margin = view->margin();
    return fits(label->name(), text, view->font(),
                view->contentsRect().adjusted(margin, margin, -margin, -margin), label->Multiline());
}

struct DesktopFont {
    const char *description;
    double points;
};

// GoogleTest finds this by the type's namespace, so it has to stay beside DesktopFont; without it
// the row is printed as raw bytes.
void PrintTo(const DesktopFont &row, std::ostream *out)
{
    *out << row.description;
}

// Builds the main window anew under the desktop font of the current row, and puts the
// application's font back after each test.
class DesktopFontSize : public ::testing::TestWithParam<DesktopFont>
{
  protected:
    void SetUp() override
    {
        // The desktop's font is in force before the window is built.
        if (Window1 *old = Window::live<Window1>()) {
            // Closing may finish only in the event loop, so the wait lets it run until no live
            // window is left. Otherwise instance() could hand back the window built under the
            // previous font.
            old->Close();
            ASSERT_TRUE(QTest::qWaitFor([] { return Window::live<Window1>() == nullptr; }));
        }
        m_desktop = QApplication::font();
        QFont font = m_desktop;
        font.setPointSizeF(GetParam().points);
        QApplication::setFont(font);
        w = Window1::instance();
        // The fits depend on this size. The test bodies read rectangles only after the window is
        // exposed.
        w->setSize(1200, 648);
        w->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->qtWindow()));
    }
    void TearDown() override { QApplication::setFont(m_desktop); }

    Window1 *w = nullptr;

  private:
    // A QFont made without arguments takes the application's font, so TearDown has a font to
    // restore even if SetUp stops before it saves one.
    QFont m_desktop;
};

TEST_P(DesktopFontSize, EveryLabelTextFitsItsLabel)
{
    const Gazetteer &gazetteer = Gazetteer::instance();
    QStringList places, countries;
    for (const Gazetteer::Place &place : gazetteer.places()) {
        places << place.name;
        countries << place.country;
    }
    // Both lists are ranked in the font of gpsplace, and labelFits then measures the winner in its
    // own label's font. The choice of country holds as long as the two fonts rank widths alike.
    const QFont plain = w->gpsplace()->font();
    // The keys are looked up as control names, so they must match the window's spelling exactly,
    // "lavel4" included. The coordinate rows pair a six-decimal text with a number of many more
    // decimals passed through text::fromDouble.
    const std::map<QString, QStringList> texts = {
        {"Label15", {"Map View"}},
        {"Label9", {"Photo's Notes"}},
        {"Label10", {"Photo's Keywords"}},
        {"Label7", {"Taken On"}},
        {"Label12", {"GPS Coordinates"}},
        {"Label8", {"Photo Information"}},
        {"Label4", {"Longitude"}},
        {"Label3", {"Latitude"}},
        {"Label6", {"Country"}},
        {"lavel4", {"Address"}},
        {"Label5", {"Place"}},
        {"Label2", {"Number of Photos"}},
        {"numberofphotos", {"0", "1000000"}},
        {"DateTakenOn", widestDates(w->DateTakenOn()->font())},
        {"gpslatitude", {"-89.999999", text::fromDouble(-33.868819712345678)}},
        {"gpslongitude", {"-179.999999", text::fromDouble(-179.12345678901234)}},
        {"gpsplace", {widest(places, plain)}},
        {"gpscountry", {widest(countries, plain)}},
        {"thefilename", {"Untitled", "IMG_20230927_182231.HEIC"}},
    };
    for (const auto &[name, candidates] : texts) {
        Label *label = w->control<Label>(name);
        // A renamed or removed control stops the test here instead of silently dropping its texts.
        ASSERT_NE(label, nullptr) << name.toStdString();
        for (const QString &text : candidates) {
            EXPECT_TRUE(labelFits(label, text));
        }
    }
}

TEST_P(DesktopFontSize, EveryCaptionFitsItsButtonSegmentOrToolbarItem)
{
    for (PushButton *button :
         {w->centermap(), w->openmapbtn(), w->BevelButton2(), w->btnSpeak(), w->btnshare()}) {
        QPushButton *view = button->button();
        // The style works out the area inside the button's border from this option, so it has to
        // carry the button's real state and rectangle.
        QStyleOptionButton option;
        option.initFrom(view);
        option.text = view->text();
        const QRect contents = view->style()->subElementRect(QStyle::SE_PushButtonContents, &option, view);
        // An empty caption has no width and would pass the fit check unnoticed.
        EXPECT_FALSE(view->text().isEmpty()) << button->name().toStdString();
        EXPECT_TRUE(fits(button->name(), view->text(), view->font(), contents, false));
    }
    for (SegmentedControl *control : {w->maptype(), w->nactype()}) {
        for (int i = 0; i < control->SegmentCount(); ++i) {
            // The segment paints its title with a little room on each side.
            const QRect room = control->segmentRect(i).adjusted(3, 0, -3, 0);
            EXPECT_TRUE(
                fits(control->name(), control->segment(i).Title, control->segmentFont(), room, false));
        }
    }
    QHeaderView *header = w->PhotoList()->view()->horizontalHeader();
    // The header text is held against the width of the list less eight pixels, not against the
    // width of its section.
    EXPECT_TRUE(fits(QStringLiteral("list header"), w->PhotoList()->HeaderAt(0), header->font(),
                     QRect(0, 0, w->PhotoList()->Width() - 8, header->height()), false));
    QToolBar *bar = NSWindow(w->qtWindow()).toolbarView();
    ASSERT_NE(bar, nullptr);
    int items = 0;
    for (QToolButton *item : bar->findChildren<QToolButton *>()) {
        // Buttons without text or not on show have no caption to measure; the toolbar's own
        // overflow button can be among the children found.
        if (item->text().isEmpty() || !item->isVisible()) {
            continue;
        }
        ++items;
        EXPECT_TRUE(
            fits(QStringLiteral("toolbar item"), item->text(), item->font(), item->contentsRect(), false));
    }
    // Without the count, a toolbar with no captions would pass. An item pushed into the overflow
    // is hidden and lowers the count too.
    EXPECT_EQ(items, 4);
}

TEST_P(DesktopFontSize, EveryAboutWindowTextFitsItsLabel)
{
    aboutwindow *about = aboutwindow::instance();
    // The version label gets a sample text, while the labels below are checked with the text they
    // already hold.
    EXPECT_TRUE(labelFits(about->version(), QStringLiteral("v 2.1.3")));
    for (Label *label : {about->copyright(), about->contactinfo(), about->version1(), about->Label1()}) {
        EXPECT_TRUE(labelFits(label, label->Text()));
    }
    // TearDown restores only the font, so the test closes this window itself.
    about->Close();
}

// Each test runs once per size. The description is used directly as the name's suffix, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Window1, DesktopFontSize,
                         ::testing::Values(DesktopFont{"desktop_9_pt", 9}, DesktopFont{"desktop_11_pt", 11}),
                         [](const auto &info) { return std::string(info.param.description); });

} // namespace
