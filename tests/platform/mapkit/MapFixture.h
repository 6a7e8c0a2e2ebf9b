#pragma once

#include "platform/mapkit/TileLoader.h"
#include "tests/support/TileServer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QNetworkAccessManager>

#include <memory>

// A loopback tile server and a loader over it with a short time-out.
class MapFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        loader = makeLoader(server.urlTemplate("std"), server.urlTemplate("sat"), server.urlTemplate("lbl"));
    }

    std::unique_ptr<TileLoader> makeLoader(const QString &standard, const QString &satellite = QString(),
                                           const QString &labels = QString(), int timeoutMs = 800,
                                           int deadlineMs = 30000)
    {
        TileLoader::Sources sources;
        sources.standard = standard;
        sources.satellite = satellite;
        sources.labels = labels;
        sources.timeoutMs = timeoutMs;
        sources.deadlineMs = deadlineMs;
        return std::make_unique<TileLoader>(&manager, sources);
    }

    // Whether a missing tile's placeholder shows here: its fill at two of three pixels in a row,
    // since one of them may lie on a graticule line.
    static bool isPlaceholder(const QImage &image, int x, int y)
    {
        int fill = 0;
        for (int dx : {0, 7, 14}) {
            fill += image.pixelColor(x + dx, y) == QColor(0xe9, 0xe6, 0xdf);
        }
        return fill >= 2;
    }

    TileServer server;
    QNetworkAccessManager manager;
    std::unique_ptr<TileLoader> loader;
};
