#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

// Every test program runs with the offscreen platform, and every process gets its own cache and
// configuration folders so that no test sees another's files or the user's.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    auto home = std::make_unique<QTemporaryDir>();
    setenv("XDG_CACHE_HOME", (home->path() + "/cache").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8().constData(), 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
