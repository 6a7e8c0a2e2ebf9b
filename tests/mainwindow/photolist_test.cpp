/*
 * Drives the main window's photo list with simulated mouse clicks after two generated photos were
 * delivered to it as a drop. The window is shared and outlives the fixture, so the list is emptied
 * before and after each test, and the scripted message box is installed only while a test runs.
 */
#include "mainwindow/Window1.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/services/MessageBox.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace
{

// The main window's list with two real photos dropped on it.
class MainWindowList : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MessageBoxService::setInstance(&messages);
        QList<QUrl> urls;
        for (int i = 0; i < 2; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo %1.jpg").arg(i));
            ASSERT_TRUE(photofixtures::makePhoto(path));
            urls << QUrl::fromLocalFile(path);
        }
        window = Window1::instance();
        window->setSize(1200, 648);
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->qtWindow()));
        list = window->PhotoList();
        list->RemoveAllRows();
        QMimeData data;
        data.setUrls(urls);
        list->deliverDrop(data, 1);
        ASSERT_EQ(list->RowCount(), 2);
    }

    void TearDown() override
    {
        list->RemoveAllRows();
        // Taken out before the messages member is destroyed, so the service keeps no dangling
        // pointer.
        MessageBoxService::setInstance(nullptr);
    }

    // Gives viewport coordinates, which is why the clicks go to the viewport and not to the view.
    QPoint rowCentre(int row) const
    {
        return list->view()->visualRect(list->view()->model()->index(row, 0)).center();
    }

    QTemporaryDir dir;
    ScriptedMessageBox messages;
    Window1 *window = nullptr;
    ListBox *list = nullptr;
};

TEST_F(MainWindowList, ClickingBelowTheLastRowKeepsTheSelectedRow)
{
    QWidget *viewport = list->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(1));
    ASSERT_EQ(list->ListIndex(), 1);
    // Two rows of about 110 pixels end near 220, far above this point in a list 574 high.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, viewport->height() - 20));
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(MainWindowList, TheOnlyVisibleColumnIsWiderThanTheListWithoutHorizontalScrolling)
{
    EXPECT_EQ(list->Width(), 284);
    EXPECT_EQ(list->ColumnWidth(0), 300);
    EXPECT_FALSE(list->view()->horizontalScrollBar()->isVisible());
}

} // namespace
