// Every text of the main window reads on its background, in a light and in a dark appearance,
// measured on the painted pixels.
#include "mainwindow/Window1.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/NSWindow.h"
#include "platform/framework/Colours.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/framework/services/MessageBox.h"
#include "tests/support/CaseName.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <ostream>

namespace
{

// What an area of a picture shows: its background is its most common colour, the ink of its text
// the painted colour that stands out most from that background.
struct Reading {
    QColor background;
    QColor ink;
    // The contrast of a colour with itself, kept when the area shows nothing but its background.
    double ratio = 1;
};

// Counts the colours in the area, takes the most frequent one as background and then searches the
// same counts for the colour with the highest contrast to it. It knows nothing of letters: a
// border or an icon inside the area can become the ink, so callers pass areas cut down to the
// text.
Reading read(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    // Clipped to the image because pixel() must not be asked for a position outside it; an area
    // wholly outside gives no counts and a ratio of 1.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Forcing the alpha byte to opaque makes pixels that differ only in alpha count as one
            // colour.
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            reading.background = QColor::fromRgb(it.key());
        }
    }
    // With a single colour the loop below finds nothing better, and ink then equals background.
    reading.ink = reading.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = colours::contrast(QColor::fromRgb(it.key()), reading.background);
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.ink = QColor::fromRgb(it.key());
        }
    }
    return reading;
}

// Lets a failed expectation print the colours as hex names, ink first, followed by the ratio.
std::ostream &operator<<(std::ostream &out, const Reading &r)
{
    return out << r.ink.name().toStdString() << " on " << r.background.name().toStdString() << ", " << r.ratio
               << ":1";
}

// One text of the window and where it is painted, in the Qt window's coordinates.
struct Painted {
    QString what;
    QRect area;
};

// Moves the rectangle into the coordinates of the grabbed picture; the size stays as it is. The
// window must be an ancestor of the widget for mapTo, and read() takes the result as pixel
// positions, which fits a grab at a device pixel ratio of 1.
QRect inWindow(QWidget *widget, const QRect &rect, QWidget *window)
{
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// The main window with a photo in the list (the first of two selected) and every detail filled.
class FilledWindow
{
  public:
    // Fills the shared window by the path a user takes, a drop of files followed by a selection.
    // The scripted message box goes in first, so that a message during the load is recorded for
    // expectEveryTextReads. The checks are EXPECT and not ASSERT because a fatal assertion returns
    // from its function, which a constructor does not allow.
    FilledWindow()
    {
        MessageBoxService::setInstance(&m_messages);
        QList<QUrl> urls;
        for (int i = 0; i < 2; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("photo %1.jpg").arg(i));
            photofixtures::Photo photo;
            photo.size = QSize(240, 160);
            photo.colour = QColor(120, 160, 90);
            EXPECT_TRUE(photofixtures::makePhoto(path, photo));
            urls << QUrl::fromLocalFile(path);
        }
        w = Window1::instance();
        w->setSize(1200, 648);
        w->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->qtWindow()));
        ListBox *list = w->PhotoList();
        // The window outlives each FilledWindow, so rows of an earlier one are dropped before the
        // new files arrive.
        list->RemoveAllRows();
        QMimeData data;
        data.setUrls(urls);
        list->deliverDrop(data, 1);
        list->setListIndex(0);
        const std::pair<Label *, const char *> texts[] = {
            {w->DateTakenOn(), "Wednesday, 27 September 2023 18:22:31"},
            {w->gpslatitude(), "51.507351"},
            {w->gpslongitude(), "-0.127758"},
            {w->gpsplace(), "London"},
            {w->gpsaddress(), "Westminster, Greater London"},
            {w->gpscountry(), "United Kingdom"},
        };
        // Written after the row is selected, so these texts replace whatever the selection put
        // into the labels. An empty label would be left out by texts() and go unchecked.
        for (const auto &[label, text] : texts) {
            label->setText(QString::fromUtf8(text));
        }
        w->picnote()->setText(QStringLiteral("Evening light over the river"));
        w->pickeywords()->setText(QStringLiteral("river, bridge, evening"));
    }
    // Empties the list while the photo files still exist and takes the message box out of the
    // service before the member m_messages is destroyed; otherwise the service would keep a
    // dangling pointer.
    ~FilledWindow()
    {
        w->PhotoList()->RemoveAllRows();
        MessageBoxService::setInstance(nullptr);
    }

    // Every text on show, each with the area that holds it.
    std::vector<Painted> texts() const
    {
        // Collects areas from the live layout, so the result fits only a picture taken at the same
        // size and state. Frames and edges are left out where they could be mistaken for ink.
        QWidget *top = w->qtWindow();
        std::vector<Painted> found;
        for (const QPointer<Control> &control : w->controls()) {
            QWidget *view = control->widget();
            const QString name = control->name();
            if (auto *label = qobject_cast<Label *>(control.data())) {
                if (!label->Text().isEmpty()) {
                    found.push_back({name, inWindow(view, view->rect(), top)});
                }
            } else if (auto *area = qobject_cast<TextArea *>(control.data())) {
                // The viewport leaves out the frame and scroll bars around the text.
                QWidget *viewport = area->textEdit()->viewport();
                found.push_back({name, inWindow(viewport, viewport->rect(), top)});
            } else if (qobject_cast<PushButton *>(control.data())) {
                // Three pixels off each side keep the button's border out of the reading: a 107 x
                // 22 button is read as 101 x 16.
                found.push_back({name, inWindow(view, view->rect().adjusted(3, 3, -3, -3), top)});
            } else if (auto *segments = qobject_cast<SegmentedControl *>(control.data())) {
                for (int i = 0; i < segments->SegmentCount(); ++i) {
                    found.push_back({name + QStringLiteral(" segment ") + segments->segment(i).Title,
                                     inWindow(view, segments->segmentRect(i).adjusted(2, 3, -2, -3), top)});
                }
            }
        }
        // The file names, under the thumbnails of the selected and of the other row.
        QTableView *table = w->PhotoList()->view();
        for (int row = 0; row < 2; ++row) {
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            // Skips the top 84 pixels of the row, where the thumbnail is, since a photo's colours
            // would decide the reading. Rows of 110 pixels leave about 26 for the name. The width
            // is the viewport's, as the column may be wider than the list.
            const QRect band(0, cell.top() + 84, table->viewport()->width(), cell.height() - 84);
            found.push_back(
                {QStringLiteral("file name of row %1").arg(row), inWindow(table->viewport(), band, top)});
        }
        QHeaderView *header = table->horizontalHeader();
        found.push_back({QStringLiteral("list header"), inWindow(header, header->rect(), top)});
        if (QToolBar *bar = NSWindow(w->qtWindow()).toolbarView()) {
            for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                // A tool bar can hold hidden buttons and buttons without text, which paint no
                // label to read.
                if (!button->isVisible() || button->text().isEmpty()) {
                    continue;
                }
                // The label under the icon.
                const int textHeight = button->fontMetrics().height() + 4;
                // With a font height of 15 and a button 50 high, textHeight is 19 and the strip
                // starts at 31.
                const QRect under(0, button->height() - textHeight, button->width(), textHeight);
                found.push_back({QStringLiteral("toolbar ") + button->text(), inWindow(button, under, top)});
            }
        }
        return found;
    }

    // Checks the contrast of every text as painted now.
    void expectEveryTextReads(const char *appearance) const
    {
        // One picture serves all areas, so any repaint has to be finished before this call.
        const QImage shot = w->qtWindow()->grab().toImage();
        const std::vector<Painted> all = texts();
        // A lower bound against a hollow pass: if texts() found few or no areas, the loop below
        // would succeed without checking much.
        ASSERT_GE(all.size(), 35u) << "texts of the labels, areas, buttons, segments, list and toolbar";
        for (const Painted &text : all) {
            const Reading reading = read(shot, text.area);
            // Not fatal, so one run names every text that fails.
            EXPECT_GE(reading.ratio, colours::kReadable)
                << appearance << ": " << text.what.toStdString() << " reads " << reading;
        }
        EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(QStringLiteral(" | ")).toStdString();
    }

    Window1 *w = nullptr;

  private:
    // Holds the photos that the list was filled from and deletes them with this object.
    QTemporaryDir m_dir;
    ScriptedMessageBox m_messages;
};

// A dark palette of the kind dark desktop themes give.
QPalette darkPalette()
{
    // From this one button colour QPalette works out the remaining roles; the calls below replace
    // those that carry text or lie behind it.
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    dark.setColor(QPalette::HighlightedText, QColor(0xf0, 0xf0, 0xf0));
    return dark;
}

TEST(Appearance, EveryTextReadsInTheLightAppearance)
{
    // Without this a dark palette at the start would let the test pass for the wrong appearance.
    ASSERT_FALSE(IsDarkMode());
    FilledWindow filled;
    filled.expectEveryTextReads("light");
}

TEST(Appearance, AChangeOfAppearanceWhileRunningRepaintsEveryTextReadably)
{
    FilledWindow filled;
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    // Runs the events that the new palette has queued, so the window is up to date before it is
    // grabbed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(IsDarkMode());
    filled.expectEveryTextReads("dark");

    // The designed black has become light text, and the notes show on a dark area.
    const QImage shot = filled.w->qtWindow()->grab().toImage();
    QWidget *top = filled.w->qtWindow();
    QWidget *date = filled.w->DateTakenOn()->widget();
    // Contrast alone would also pass if dark text had stayed on a light area, so the brightness
    // itself is checked. On the usual scale from black at 0 to white at 1, the palette's #f0f0f0
    // is about 0.87 and its #2a2a2a about 0.02.
    EXPECT_GT(colours::luminance(read(shot, inWindow(date, date->rect(), top)).ink), 0.5);
    QWidget *notes = filled.w->picnote()->textEdit()->viewport();
    EXPECT_LT(colours::luminance(read(shot, inWindow(notes, notes->rect(), top)).background), 0.1);

    // Going back proves that the change works in both directions, and gives later tests in this
    // process the palette they started with.
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    ASSERT_FALSE(IsDarkMode());
    filled.expectEveryTextReads("light again");
    const QImage again = filled.w->qtWindow()->grab().toImage();
    EXPECT_LT(colours::luminance(read(again, inWindow(date, date->rect(), top)).ink), 0.1);
}

// The desktop's own theme, as a GNOME-style desktop gives it: Qt's GTK platform theme in a
// process of its own, started on a display of the test's own (GTK needs one to start).
struct DesktopTheme {
    const char *description;
    // Handed to GTK as GTK_THEME; the part after the colon picks the dark variant.
    const char *gtkTheme;
    bool dark;
};

// GoogleTest finds this overload by the type's namespace and prints the description in place of
// raw bytes.
void PrintTo(const DesktopTheme &row, std::ostream *out)
{
    *out << row.description;
}

class DesktopThemes : public ::testing::TestWithParam<DesktopTheme>
{
};

// Starts this same test program again, restricted to ThemeProbe, because Qt picks its platform
// theme when the application starts. The parent passes the theme and the expected appearance
// through the environment and judges the child by its exit code and output.
TEST_P(DesktopThemes, EveryTextReads)
{
    const DesktopTheme &row = GetParam();
    // Declared before the child and therefore destroyed after it, so the display outlasts the
    // process that uses it.
    Xvfb display;
    ASSERT_TRUE(display.running()) << display.error().toStdString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.display());
    // Qt itself paints offscreen; the display is there for GTK.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    env.insert(QStringLiteral("GTK_THEME"), QString::fromLatin1(row.gtkTheme));
    // The theme is what is probed, not GTK's accessibility bridge, which keeps what it allocates
    // at start-up until the process ends.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // Does two jobs: it switches the probe test on and tells it which appearance to expect.
    env.insert(QStringLiteral("ORVANE_THEME_PROBE"),
               row.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ThemeProbe.*")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough, since a skipped test or a filter that matches nothing also ends
    // with 0. Only the OK line shows that the probe ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ThemeProbe.EveryTextReadsInTheDesktopTheme")))
        << output.toStdString();
}

// The names go through caseName because GoogleTest accepts no spaces in them, and "Adwaita dark"
// has one.
INSTANTIATE_TEST_SUITE_P(Gtk, DesktopThemes,
                         ::testing::Values(DesktopTheme{"Adwaita", "Adwaita", false},
                                           DesktopTheme{"Adwaita dark", "Adwaita:dark", true}),
                         [](const auto &info) { return caseName(info.param.description); });

// The inside of DesktopThemes, in the process that it starts.
TEST(ThemeProbe, EveryTextReadsInTheDesktopTheme)
{
    const QString expected = qEnvironmentVariable("ORVANE_THEME_PROBE");
    // In an ordinary run the variable is unset and reads as empty, so the probe steps aside.
    if (expected.isEmpty()) {
        GTEST_SKIP() << "runs inside DesktopThemes";
    }
    // Fatal and first: if the theme were not loaded, readable text would say nothing about it.
    ASSERT_EQ(IsDarkMode(), expected == QStringLiteral("dark")) << "the desktop theme did not take effect";
    FilledWindow filled;
    filled.expectEveryTextReads(expected.toLatin1().constData());
}

} // namespace
