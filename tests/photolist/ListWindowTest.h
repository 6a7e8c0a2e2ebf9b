#pragma once

#include "mainwindow/Window1.h"
#include "tests/photolist/PhotoTypes.h"
#include "tests/support/BuiltBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The main window with an empty photo list, the photo types registered and the built bundle as
// the resources folder, and a folder of the test's own to put files in. The list is emptied again
// after the test.
class ListWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        registerPhotoTypesOnce();
        useBuiltBundle();
        window = Window1::instance();
        ASSERT_NE(window, nullptr);
        window->clearlist();
    }

    void TearDown() override
    {
        if (window) {
            window->clearlist();
        }
    }

    // An empty file at relative under the test's folder, its folders made first.
    QString touch(const QString &relative)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    Window1 *window = nullptr;
    QTemporaryDir root;
};
