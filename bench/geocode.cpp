// A reverse-geocoding query through the index, near places and far from any, beside a full scan of
// the gazetteer and a plain dot-product scan over the places' unit vectors.
#include "bench/Anchored.h"
#include "platform/corelocation/CLGeocoder.h"
#include "platform/corelocation/Gazetteer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

enum Where { NearPlaces = 0, FarFromPlaces = 1 };

std::vector<CLLocationCoordinate2D> queries(int where)
{
    std::mt19937 random(11);
    std::vector<CLLocationCoordinate2D> list;
    if (where == FarFromPlaces) {
        // Open ocean and polar ice: no place within the search distance, so the index looks at
        // every cell the circle touches and finds nothing.
        const std::vector<CLLocationCoordinate2D> far{{-48.0, -125.0}, {-60.0, 90.0}, {30.0, -40.0},
                                                      {-30.0, -100.0}, {85.0, 10.0},  {-85.0, -150.0},
                                                      {10.0, -150.0},  {-40.0, 60.0}, {45.0, -170.0}};
        std::uniform_real_distribution<double> jitter(-1.0, 1.0);
        for (int i = 0; i < 1024; ++i) {
            const auto &c = far[i % far.size()];
            list.push_back({c.latitude + jitter(random), c.longitude + jitter(random)});
        }
        return list;
    }
    // Points near real places (each a place moved by up to 0.3 degrees), as photos are.
    const auto &places = Gazetteer::instance().places();
    std::uniform_int_distribution<std::size_t> pick(0, places.size() - 1);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (int i = 0; i < 1024; ++i) {
        const auto &c = places[pick(random)].coordinate;
        list.push_back(
            {std::clamp(c.latitude + jitter(random), -90.0, 90.0), c.longitude + jitter(random) * 0.5});
    }
    return list;
}

const char *whereName(int where)
{
    return where == FarFromPlaces ? "far from any place" : "near places";
}

struct UnitVector {
    double x, y, z;
};

UnitVector unitVector(const CLLocationCoordinate2D &c)
{
    const double lat = c.latitude * std::numbers::pi / 180.0;
    const double lon = c.longitude * std::numbers::pi / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Microseconds of one plain scan over the places' unit vectors for the largest dot product: the
// cheapest exhaustive search there is, and the second anchor.
double dotScanMicroseconds(const std::vector<CLLocationCoordinate2D> &points)
{
    std::vector<UnitVector> units;
    for (const auto &p : Gazetteer::instance().places()) {
        units.push_back(unitVector(p.coordinate));
    }
    std::size_t sink = 0;
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto &point : points) {
            const UnitVector q = unitVector(point);
            double top = -2.0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < units.size(); ++i) {
                const double d = units[i].x * q.x + units[i].y * q.y + units[i].z * q.z;
                if (d > top) {
                    top = d;
                    at = i;
                }
            }
            sink += at;
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / points.size());
    }
    benchmark::DoNotOptimize(sink);
    return best;
}

// Runs one kind of query over the points, printing its time beside the dot-product scan's.
template <typename Query> void measure(benchmark::State &state, const char *what, Query query)
{
    const int where = static_cast<int>(state.range(0));
    const auto points = queries(where);
    const double anchor = dotScanMicroseconds(points);
    std::size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        query(points[i++ % points.size()]);
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    const double own = took.count() / static_cast<double>(state.iterations());
    state.counters["own_us"] = own;
    state.counters["dotscan_us"] = anchor;
    state.counters["ratio"] = own / anchor;
    state.SetLabel(std::string(what) + ", " + whereName(where) + "; anchor: dot-product scan");
    const std::string scan = std::string("dot-product scan, ") + whereName(where);
    anchored::figure(scan, anchor / 1e3);
    anchored::figure(std::string(what) + ", " + whereName(where), own / 1e3, scan);
}

void BM_ReverseGeocodeIndexed(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::instance();
    measure(state, "grid index", [&g](const CLLocationCoordinate2D &at) {
        benchmark::DoNotOptimize(g.nearest(at, CLGeocoder::maximumDistanceMetres));
    });
}

void BM_ReverseGeocodeFullScan(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::instance();
    measure(state, "haversine scan of every place", [&g](const CLLocationCoordinate2D &at) {
        benchmark::DoNotOptimize(g.nearestByScan(at, CLGeocoder::maximumDistanceMetres));
    });
}

void BM_GazetteerPlacemark(benchmark::State &state)
{
    measure(state, "query and placemark", [](const CLLocationCoordinate2D &at) {
        auto answer = CLGeocoder::reverseFromGazetteer(CLLocation(at));
        benchmark::DoNotOptimize(answer);
    });
}

BENCHMARK(BM_ReverseGeocodeIndexed)
    ->ArgName("far")
    ->Arg(NearPlaces)
    ->Arg(FarFromPlaces)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverseGeocodeFullScan)
    ->ArgName("far")
    ->Arg(NearPlaces)
    ->Arg(FarFromPlaces)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GazetteerPlacemark)
    ->ArgName("far")
    ->Arg(NearPlaces)
    ->Arg(FarFromPlaces)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return anchored::run(argc, argv);
}
