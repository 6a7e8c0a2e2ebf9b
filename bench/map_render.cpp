// A full repaint of the map from tiles in memory, at a whole zoom level, at rest between levels and
// during a zoom animation, each beside one blit of a picture of the same size and their ratio.
#include "bench/Anchored.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace
{

struct Setup {
    QTemporaryDir folder;
    QNetworkAccessManager manager;
    std::unique_ptr<TileLoader> loader;
};

Setup *setup = nullptr;

// Kyiv at the zoom the fixed span gives, which lies between whole levels, or at the whole level
// nearest it; an animation frame is a little off either.
enum Zoom { Whole = 0, Fractional = 1, Animating = 2 };

Viewport viewportOf(const QSize &size, int zoom)
{
    Viewport v = Viewport::fitting({{50.447731, 30.542721}, {0.0013371, 0.0027588}}, size);
    if (zoom == Whole) {
        v.zoom = std::round(v.zoom);
    }
    return v;
}

// Writes the tiles a viewport needs into a file:// tile folder and loads them into memory.
void warm(const Viewport &v)
{
    const QList<TileKey> keys = MapRenderer::tilesFor(v, 0);
    for (const TileKey &k : keys) {
        const QString dir = QStringLiteral("%1/%2/%3").arg(setup->folder.path()).arg(k.id.z).arg(k.id.x);
        QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/%2.png").arg(dir).arg(k.id.y));
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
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

// Microseconds of one blit of a finished picture of this size: the anchor every repaint is
// measured against in the same run.
double oneBlitMicroseconds(const QSize &size)
{
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkCyan);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const auto blit = [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
    };
    for (int i = 0; i < 50; ++i) {
        blit();
    }
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        constexpr int n = 400;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            blit();
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / n);
    }
    return best;
}

void BM_MapRepaint(benchmark::State &state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int zoom = static_cast<int>(state.range(2));
    const Viewport rest = viewportOf(size, zoom);
    warm(rest);
    Viewport off = rest;
    off.zoom += 0.02;
    warm(off);
    MapScene scene;
    scene.viewport = rest;
    scene.pins = {{50.447731, 30.542721}};
    scene.showsCompass = scene.showsScale = scene.showsZoomControls = true;
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const double anchor = oneBlitMicroseconds(size);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (zoom == Animating) {
            // Every frame of a zoom animation is at a zoom of its own.
            scene.viewport.zoom = rest.zoom + 0.02 * std::fmod(++frame * 0.6180339887, 1.0);
        }
        QPainter painter(&target);
        const QList<TileKey> missing = MapRenderer::paint(painter, scene, setup->loader.get());
        benchmark::DoNotOptimize(missing.size());
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    const double own = took.count() / static_cast<double>(state.iterations());
    state.counters["own_us"] = own;
    state.counters["blit_us"] = anchor;
    state.counters["ratio"] = own / anchor;
    static const char *const names[] = {"whole zoom", "fractional zoom at rest", "zoom animation frames"};
    state.SetLabel(std::string(names[zoom]) + "; anchor: one blit of the same size");
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    anchored::figure("one blit " + at, anchor / 1e3);
    anchored::figure("repaint " + at + ", " + names[zoom], own / 1e3, "one blit " + at);
}

BENCHMARK(BM_MapRepaint)
    ->ArgNames({"w", "h", "zoom"})
    ->ArgsProduct({{460}, {243}, {Whole, Fractional, Animating}})
    ->ArgsProduct({{1200}, {648}, {Whole, Fractional, Animating}})
    ->Unit(benchmark::kMicrosecond);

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
    const int status = anchored::run(argc, argv);
    setup = nullptr;
    return status;
}
