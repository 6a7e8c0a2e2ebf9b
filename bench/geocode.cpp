// A reverse-geocoding query through the index, beside a full scan of the gazetteer.
#include "platform/corelocation/CLGeocoder.h"
#include "platform/corelocation/Gazetteer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

std::vector<CLLocationCoordinate2D> queries()
{
    // Points near real places (each a place moved by up to 0.3 degrees), as photos are.
    const auto &places = Gazetteer::instance().places();
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, places.size() - 1);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<CLLocationCoordinate2D> list;
    for (int i = 0; i < 1024; ++i) {
        const auto &c = places[pick(random)].coordinate;
        list.push_back(
            {std::clamp(c.latitude + jitter(random), -90.0, 90.0), c.longitude + jitter(random) * 0.5});
    }
    return list;
}

void BM_ReverseGeocodeIndexed(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::instance();
    const auto points = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.nearest(points[i++ % points.size()], CLGeocoder::maximumDistanceMetres));
    }
    state.SetLabel("grid index");
}

void BM_ReverseGeocodeFullScan(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::instance();
    const auto points = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            g.nearestByScan(points[i++ % points.size()], CLGeocoder::maximumDistanceMetres));
    }
    state.SetLabel("anchor: scan of every place");
}

void BM_GazetteerPlacemark(benchmark::State &state)
{
    const auto points = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        auto answer = CLGeocoder::reverseFromGazetteer(CLLocation(points[i++ % points.size()]));
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel("query and placemark");
}

BENCHMARK(BM_ReverseGeocodeIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverseGeocodeFullScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GazetteerPlacemark)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
