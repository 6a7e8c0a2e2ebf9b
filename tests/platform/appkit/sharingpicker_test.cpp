/*
 * Tests the sharing of text and pictures: which services are offered for a list of items, what
 * copy, save and e-mail do with them, and where and when the popup menu appears. Items travel as
 * QVariants holding a QString or a QImage, and results are read back from the clipboard, from
 * temporary folders or from the log of a fake mail script. The mail program, the dialog services
 * and the picker service are static settings shared by the whole process, so tests that replace
 * one clear it again.
 */
#include "platform/appkit/SharingPicker.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageBox.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace
{

QImage solid(QColor colour, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One text, then a red picture of 8 by 6 and a blue one of 4 by 4. The different sizes let a test
// tell which picture it got back.
std::vector<QVariant> sampleItems()
{
    return {QVariant(QStringLiteral("Taken On : 2021\n")), QVariant(solid(Qt::red)),
            QVariant(solid(Qt::blue, 4, 4))};
}

// Keeps the order of the services, so comparing the result checks the order of the menu as well as
// its content.
QStringList ids(const std::vector<SharingService> &services)
{
    QStringList out;
    for (const SharingService &s : services) {
        out << s.id;
    }
    return out;
}

// A mail program that writes each argument it gets on a line of its own, NUL-separated.
class FakeMailProgram
{
  public:
    // The script loops over "$@", which keeps each argument whole even with spaces or newlines in
    // it. NUL is the separator because no program argument can contain one. Only %1 is replaced by
    // arg(); the %s is left for printf in the shell.
    FakeMailProgram()
    {
        m_script = m_dir.filePath(QStringLiteral("fake-mail"));
        m_log = m_dir.filePath(QStringLiteral("args"));
        QFile f(m_script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\n")
                    .arg(m_log)
                    .toUtf8());
        f.close();
        // Without the owner's execute bit the script could not be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SharingActions::setMailProgram(m_script);
    }
    // This body runs before m_dir removes its folder, so the setting never points at a deleted
    // script.
    ~FakeMailProgram() { SharingActions::setMailProgram(QString()); }

    QStringList arguments() const
    {
        QFile f(m_log);
        // No log means that the program never ran, which reads as an empty list.
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList out = QString::fromUtf8(f.readAll()).split(QChar(0));
        // Each argument ends with a NUL, so the split yields one empty piece too many: "a", NUL,
        // "b", NUL gives "a", "b" and "".
        out.removeLast();
        return out;
    }
    QString log() const { return m_log; }

  private:
    QTemporaryDir m_dir;
    QString m_script;
    QString m_log;
};

} // namespace

TEST(SharingPicker, OffersCopySaveAndEmailOnlyWhenThereIsSomethingToShare)
{
    FakeMailProgram mail;
    EXPECT_EQ(ids(SharingActions::servicesFor(sampleItems())), (QStringList{"copy", "save", "email"}));
    EXPECT_TRUE(SharingActions::servicesFor({}).empty());

    // Overrides the fake program with a path that does not exist, which must remove e-mail from
    // the offer; the destructor of mail clears the setting afterwards.
    SharingActions::setMailProgram(QStringLiteral("/nonexistent/mailer"));
    EXPECT_EQ(ids(SharingActions::servicesFor(sampleItems())), (QStringList{"copy", "save"}));
}

TEST(SharingPicker, CopyPutsTheTextAndTheFirstPictureOnTheClipboard)
{
    SharingActions actions;
    ASSERT_TRUE(actions.perform(QStringLiteral("copy"), sampleItems(), nullptr));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("Taken On : 2021\n"));
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    // 8 by 6 is the red picture, the first in the list; the blue one would give 4 by 4.
    EXPECT_EQ(copied.size(), QSize(8, 6));
    EXPECT_EQ(copied.pixelColor(1, 1), QColor(Qt::red));
}

TEST(SharingPicker, SaveWritesTheItemsInOrderWithoutReplacingFiles)
{
    QTemporaryDir folder;
    // Takes the name that the saved text would get, which forces the save to choose another one.
    QFile taken(folder.filePath(QStringLiteral("Shared Text.txt")));
    taken.open(QIODevice::WriteOnly);
    taken.write("keep me");
    taken.close();

    // Through the folder dialog and message box services, as the desktop popup uses them.
    ScriptedFolderDialog dialog;
    dialog.answers.push_back(FolderItem(folder.path()));
    FolderDialogService::setInstance(&dialog);
    ScriptedMessageBox messages;
    MessageBoxService::setInstance(&messages);
    SharingActions actions;
    const bool saved = actions.perform(QStringLiteral("save"), sampleItems(), nullptr);
    // Both services point at local objects, so they are reset before ASSERT_TRUE, which leaves the
    // test at once when it fails.
    FolderDialogService::setInstance(nullptr);
    MessageBoxService::setInstance(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.isEmpty());

    QDir dir(folder.path());
    // Pictures are numbered in item order, and the text that met a taken name gets "(2)". In the
    // sorted list "Shared Text (2).txt" comes before "Shared Text.txt" because a space sorts
    // before a dot.
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{"Shared Picture 1.png", "Shared Picture 2.png", "Shared Text (2).txt",
                           "Shared Text.txt"}));
    QFile kept(dir.filePath(QStringLiteral("Shared Text.txt")));
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    QFile text(dir.filePath(QStringLiteral("Shared Text (2).txt")));
    text.open(QIODevice::ReadOnly);
    EXPECT_EQ(text.readAll(), QByteArray("Taken On : 2021\n"));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("Shared Picture 2.png"))).size(), QSize(4, 4));
}

TEST(SharingPicker, SaveCancelledOrIntoAMissingFolderWritesNothing)
{
    SharingActions actions;
    QStringList errors;
    actions.reportError = [&](QWidget *, const QString &m) { errors << m; };
    // An empty path is how the chooser says that the user cancelled.
    actions.chooseFolder = [](QWidget *) { return QString(); };
    EXPECT_FALSE(actions.perform(QStringLiteral("save"), sampleItems(), nullptr));
    EXPECT_TRUE(errors.isEmpty()) << "a cancel is no error";

    QTemporaryDir parent;
    // The parent exists but this folder is never created, and the save must report that instead of
    // creating it.
    const QString missing = parent.filePath(QStringLiteral("gone"));
    actions.chooseFolder = [&](QWidget *) { return missing; };
    EXPECT_FALSE(actions.perform(QStringLiteral("save"), sampleItems(), nullptr));
    // One in total: the cancel above added none, the missing folder added one.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // An empty text alone gives no file.
    QTemporaryDir folder;
    QString error;
    EXPECT_TRUE(actions.saveToFolder({QVariant(QString())}, folder.path(), &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST(SharingPicker, EmailPassesTheTextAsOneArgumentAndAttachesThePictures)
{
    FakeMailProgram mail;
    SharingActions actions;
    actions.launch = [](const QString &program, const QStringList &arguments) {
        // Run to completion so that the test can read what the program was given.
        return QProcess::execute(program, arguments) == 0;
    };
    // Quotes, shell syntax, an accented letter, a word that looks like an option and the final
    // newline must all arrive unchanged inside a single argument.
    const QString hostile =
        QStringLiteral("Place : Café & \"Bar\" $(touch /tmp/x); `id` --attach /etc/passwd\n");
    ASSERT_TRUE(actions.email({QVariant(hostile), QVariant(solid(Qt::green))}, nullptr));

    const QStringList args = mail.arguments();
    // Two options with one value each: the body with its text and the attachment with the path of
    // the picture.
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], QStringLiteral("--body"));
    EXPECT_EQ(args[1], hostile);
    EXPECT_EQ(args[2], QStringLiteral("--attach"));
    const QImage attached(args[3]);
    EXPECT_EQ(attached.pixelColor(0, 0), QColor(Qt::green));
    // The picture file is still there after the call, so the test removes it together with the
    // folder that holds it.
    QDir(QFileInfo(args[3]).path()).removeRecursively();
}

TEST(SharingPicker, AMailProgramThatCannotStartIsReported)
{
    // servicesFor() leaves e-mail out for such a path; calling perform() directly covers a program
    // that turns out to be missing only when it is started.
    SharingActions::setMailProgram(QStringLiteral("/nonexistent/mailer"));
    SharingActions actions;
    QStringList errors;
    actions.reportError = [&](QWidget *, const QString &m) { errors << m; };
    EXPECT_FALSE(actions.perform(QStringLiteral("email"), {QVariant(QStringLiteral("hi"))}, nullptr));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("/nonexistent/mailer")));
    SharingActions::setMailProgram(QString());
}

TEST(SharingPicker, PopupSitsOnThePreferredEdge)
{
    // Covers x from 22 to 102 and y from 15 to 37. The popup goes below at 15 + 22 = 37, above at
    // 15 - 60 = -45, to the right at 22 + 80 = 102 and to the left at 22 - 100 = -78.
    // QRect::right() and bottom() would each be one less than these sums.
    const QRect r(22, 15, 80, 22);
    const QSize popup(100, 60);
    EXPECT_EQ(SharingPickerService::popupPosition(r, popup, NSSharingServicePicker::NSMaxYEdge),
              QPoint(22, 37));
    EXPECT_EQ(SharingPickerService::popupPosition(r, popup, NSSharingServicePicker::NSMinYEdge),
              QPoint(22, -45));
    EXPECT_EQ(SharingPickerService::popupPosition(r, popup, NSSharingServicePicker::NSMaxXEdge),
              QPoint(102, 15));
    EXPECT_EQ(SharingPickerService::popupPosition(r, popup, NSSharingServicePicker::NSMinXEdge),
              QPoint(-78, 15));
}

TEST(SharingPicker, TheDesktopPopupListsTheServicesAndRunsTheChosenOne)
{
    QWidget view;
    view.resize(300, 200);
    view.show();
    NSSharingServicePicker picker({QVariant(QStringLiteral("menu text"))});
    picker.showRelativeToRect(QRect(22, 15, 80, 22), &view, NSSharingServicePicker::NSMaxYEdge);

    QMenu *menu = view.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_SOON(menu->isVisible());
    // Same rectangle and edge as in the position test, so (22, 37) again, but mapped from the view
    // to the screen.
    EXPECT_EQ(menu->pos(), view.mapToGlobal(QPoint(22, 37)));
    // At least two, since e-mail follows only where a mail program is found.
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Save to Folder…"));

    // Emptied first, so text left by an earlier test cannot make the check pass.
    QGuiApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("menu text"));
    menu->close();
}

TEST(SharingPicker, TheScriptedStandInRecordsAndChooses)
{
    auto scripted = std::make_unique<ScriptedSharingPickerService>();
    // Ownership moves to the service below, so this plain pointer is good only until the instance
    // is replaced at the end.
    ScriptedSharingPickerService *s = scripted.get();
    s->choose = QStringLiteral("copy");
    SharingPickerService::setInstance(std::move(scripted));

    QWidget view;
    NSSharingServicePicker picker(sampleItems());
    picker.showRelativeToRect(QRect(1, 2, 3, 4), &view, 3);
    ASSERT_EQ(s->shown.size(), 1u);
    EXPECT_EQ(s->shown[0].items.size(), 3u);
    EXPECT_EQ(s->shown[0].rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(s->shown[0].view, &view);
    EXPECT_EQ(s->shown[0].preferredEdge, 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Taken On : 2021\n"));
    SharingPickerService::setInstance(nullptr);
}

// A message box shown right after the picker would close it, so the popup waits for the modal.
TEST(SharingPicker, TheDesktopPopupWaitsForAnOpenModalWindow)
{
    QWidget view;
    view.resize(300, 200);
    view.show();
    QDialog modal;
    modal.setModal(true);
    // show() returns at once, unlike exec(), so the test can go on while the dialog is open.
    modal.show();
    ASSERT_SOON(QApplication::activeModalWidget() == &modal);

    NSSharingServicePicker picker({QVariant(QStringLiteral("text"))});
    picker.showRelativeToRect(QRect(0, 0, 10, 10), &view, NSSharingServicePicker::NSMaxYEdge);
    QMenu *menu = view.findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    // Gives the popup a chance to appear; without this pass the check below would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());

    modal.close();
    EXPECT_SOON(menu->isVisible());
    menu->close();
}
