// A full repaint of the map from tiles in memory, beside one blit of a picture of the same size.
#include "platform/mapkit/MapRenderer.h"
#include "platform/mapkit/TileLoader.h"
#include "tests/support/TileServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace
{

struct Setup {
    QTemporaryDir folder;
    QNetworkAccessManager manager;
    std::unique_ptr<TileLoader> loader;
};

Setup *setup = nullptr;

Viewport viewportOf(const QSize &size)
{
    // Kyiv at a fractional zoom, so that tiles are scaled as they are between whole levels.
    Viewport v = Viewport::fitting({{50.447731, 30.542721}, {0.0013371, 0.0027588}}, size);
    return v;
}

// Writes the tiles a viewport needs into a file:// tile folder and loads them into memory.
void warm(const QSize &size)
{
    const QList<TileKey> keys = MapRenderer::tilesFor(viewportOf(size), 0);
    for (const TileKey &k : keys) {
        const QString dir = QStringLiteral("%1/%2/%3").arg(setup->folder.path()).arg(k.id.z).arg(k.id.x);
        QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/%2.png").arg(dir).arg(k.id.y));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(TileServer::tilePng(k.id.z, k.id.x, k.id.y));
        }
    }
    setup->loader->request(setup, keys);
    QElapsedTimer clock;
    clock.start();
    for (bool ready = false; !ready && clock.elapsed() < 10000;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ready = true;
        for (const TileKey &k : keys) {
            ready &= setup->loader->state(k) == TileLoader::State::Ready;
        }
    }
}

void BM_MapRepaint(benchmark::State &state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    warm(size);
    MapScene scene;
    scene.viewport = viewportOf(size);
    scene.pins = {{50.447731, 30.542721}};
    scene.showsCompass = scene.showsScale = scene.showsZoomControls = true;
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        const QList<TileKey> missing = MapRenderer::paint(painter, scene, setup->loader.get());
        benchmark::DoNotOptimize(missing.size());
    }
    state.SetLabel("map from cached tiles");
}

// The anchor: one blit of a finished picture of the same size.
void BM_OneBlit(benchmark::State &state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkCyan);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
    }
    state.SetLabel("anchor: one blit");
}

BENCHMARK(BM_MapRepaint)->Args({460, 243})->Args({1200, 648})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBlit)->Args({460, 243})->Args({1200, 648})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    Setup s;
    TileLoader::Sources sources;
    sources.standard = QUrl::fromLocalFile(s.folder.path()).toString() + "/{z}/{x}/{y}.png";
    s.loader = std::make_unique<TileLoader>(&s.manager, sources);
    setup = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup = nullptr;
    return 0;
}
