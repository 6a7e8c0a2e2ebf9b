// A modal dialog runs the event loop; when the main window is closed meanwhile, the handler that
// showed the dialog must not go on with the deleted window when the dialog returns.
#include "../map/MapWindowFixture.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/framework/Application.h"
#include "platform/framework/EventDelivery.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "tests/photolist/PhotoTypes.h"
#include "tests/support/CaseName.h"

#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

namespace
{

// Closes the main window while "the dialog is on screen", and lets the event loop run until the
// window is closed and, unless a handler is running, gone, as a real modal dialog's own loop would.
void closeTheWindowDuringTheModal()
{
    // The QPointer turns null once the window is deleted, so the loop and the check below can ask
    // about it without touching freed memory.
    const QPointer<Window1> window(Window1::instance());
    window->Close();
    // Two end states stop the loop. With no handler running, it goes on until the window is
    // deleted. With a handler still on the stack, it stops as soon as the window is closing,
    // because the deletion then waits for that handler to return. The cap of 200 passes turns a
    // window that refuses to close into a failed check instead of a hang.
    for (int pass = 0; pass < 200 && window && (!window->closing() || events::runningHandlers() == 0);
         ++pass) {
        Application::DoEvents(10);
    }
    EXPECT_TRUE(!window || window->closing()) << "the window was to close while the dialog was shown";
}

// show() returns after the close has happened, so the handler that called it resumes with a window
// that is already closing.
class ClosingMessageBox : public MessageBoxService
{
  public:
    void show(const QString &) override { closeTheWindowDuringTheModal(); }
};

class ClosingQuestion : public MessageDialogService
{
  public:
    // The fixed answer 0 reaches a handler whose window is closing; the test is about what the
    // handler does after that, not about the choice.
    int choose(const MessageDialog &) override
    {
        closeTheWindowDuringTheModal();
        return 0;
    }
};

class ClosingFolderDialog : public FolderDialogService
{
  public:
    // The answer is a real folder rather than an empty choice, so the handler has something to
    // carry on with once the dialog returns.
    explicit ClosingFolderDialog(FolderItem answer) : m_answer(std::move(answer)) {}
    FolderItem choose(const FolderDialog &) override
    {
        closeTheWindowDuringTheModal();
        return m_answer;
    }

  private:
    FolderItem m_answer;
};

class ClosingOpenPanel : public OpenPanelService
{
  public:
    // As with the folder dialog, a non-empty answer keeps the handler from stopping merely because
    // nothing was picked.
    explicit ClosingOpenPanel(QStringList answer) : m_answer(std::move(answer)) {}
    QStringList run(const OpenPanel &) override
    {
        closeTheWindowDuringTheModal();
        return m_answer;
    }

  private:
    QStringList m_answer;
};

struct ModalCase {
    // Serves both as the printed parameter and, through caseName, as the test's name, so it has to
    // differ between the rows.
    const char *description;
    // Sets up the services and runs the handler; the window is closed inside its dialog.
    std::function<void(Window1 *window, const QString &folder)> run;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const ModalCase &c, std::ostream *os)
{
    *os << c.description;
}

class WindowClosedDuringAModal : public MapWindowFixture, public ::testing::WithParamInterface<ModalCase>
{
  protected:
    // The photo types are registered before the base fixture starts. The list is emptied last,
    // because the cases address their own rows by index from 0.
    void SetUp() override
    {
        registerPhotoTypesOnce();
        MapWindowFixture::SetUp();
        window->clearlist();
    }
    void TearDown() override
    {
        // The services are global, so a double left installed would close the window of a later
        // test. They are reset before the window is touched again.
        MessageBoxService::setInstance(nullptr);
        MessageDialogService::setInstance(nullptr);
        FolderDialogService::setInstance(nullptr);
        OpenPanelService::setInstance(nullptr);
        // A new main window for the fixture, and for the tests after this one.
        window = Window1::instance();
        MapWindowFixture::TearDown();
    }
    // Nothing is created in this folder, so each photo path the cases build inside it names a
    // missing file.
    QTemporaryDir dir;
};

TEST_P(WindowClosedDuringAModal, EndsTheHandlerQuietly)
{
    // Taken before the handler runs, since the fixture's own raw pointer dangles once the window
    // is deleted.
    const QPointer<Window1> first(window);
    GetParam().run(window, dir.path());
    // The handler has returned by now, so the deletion it held up can go through; these passes
    // give the event loop the chance to do it.
    for (int pass = 0; pass < 200 && first; ++pass) {
        Application::DoEvents(10);
    }
    EXPECT_TRUE(first.isNull());
    // A main window must be obtainable after the old one is gone, and its list must be empty: the
    // rows a case added may not show up in it.
    ASSERT_NE(Window1::instance(), nullptr);
    EXPECT_EQ(Window1::instance()->PhotoList()->RowCount(), 0);
}

// The services are given the address of these objects, so they live at namespace scope and outlast
// each case.
ClosingMessageBox closingBox;
ClosingQuestion closingQuestion;

INSTANTIATE_TEST_SUITE_P(
    Dialogs, WindowClosedDuringAModal,
    ::testing::Values(
        ModalCase{"selecting a photo that is gone",
                  [](Window1 *w, const QString &folder) {
                      MessageBoxService::setInstance(&closingBox);
                      w->PhotoList()->AddRow({"", "gone.jpg", folder + "/gone.jpg", "", "", ""});
                      // Selecting the row from code runs the selection handler, which finds no
                      // file and shows the message box that closes the window.
                      w->PhotoList()->setListIndex(0);
                  }},
        ModalCase{"clicking a photo that is gone",
                  [](Window1 *w, const QString &folder) {
                      MessageBoxService::setInstance(&closingBox);
                      ListBox *list = w->PhotoList();
                      list->AddRow({"", "gone.jpg", folder + "/gone.jpg", "", "", ""});
                      QTableView *view = list->view();
                      // The click goes to the middle of row 0 in viewport coordinates and is sent
                      // to the viewport, because that is the widget of a QTableView that receives
                      // mouse events.
                      const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
                      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
                  }},
        ModalCase{"pressing next onto a photo that is gone",
                  [](Window1 *w, const QString &folder) {
                      MessageBoxService::setInstance(&closingBox);
                      w->PhotoList()->AddRow({"", "gone.jpg", folder + "/gone.jpg", "", "", ""});
                      w->PhotoList()->AddRow({"", "gone2.jpg", folder + "/gone2.jpg", "", "", ""});
                      // Row 0 is made current without loading it, so the press moves to row 1, the
                      // second missing photo. That is why two rows are added.
                      w->currentrow = 0;
                      w->nactype()->Press(1);
                  }},
        ModalCase{"the open panel of Load Files",
                  [](Window1 *w, const QString &folder) {
                      // This service takes ownership of its panel through a unique_ptr, unlike the
                      // others, which are given a plain address.
                      OpenPanelService::setInstance(
                          std::make_unique<ClosingOpenPanel>(QStringList{folder + "/a.jpg"}));
                      w->loadfiles();
                  }},
        ModalCase{"the folder dialog of Load Folders",
                  [](Window1 *w, const QString &folder) {
                      // Static because the service is given its address and the object must still
                      // exist when TearDown resets the service.
                      static ClosingFolderDialog dialog{FolderItem(folder)};
                      FolderDialogService::setInstance(&dialog);
                      w->Loadfolders();
                  }},
        ModalCase{"the sub-folder question of Load Folders",
                  [](Window1 *w, const QString &folder) {
                      static ScriptedFolderDialog folders;
                      // The folder dialog answers normally here and leaves the window open, so the
                      // handler gets as far as the question, and the close happens inside that
                      // second dialog. The answers are set on each run because the object is
                      // static.
                      folders.answers = {FolderItem(folder)};
                      FolderDialogService::setInstance(&folders);
                      MessageDialogService::setInstance(&closingQuestion);
                      w->Loadfolders();
                  }}),
    [](const auto &info) { return caseName(info.param.description); });

} // namespace
