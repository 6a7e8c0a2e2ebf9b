// GLib's headers must come before Qt's: GLib uses "signals" as a name, which Qt defines away.
#include <geonames/geonames.h>

#include "platform/corelocation/Gazetteer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

namespace
{

constexpr int latCells = 180;
constexpr int lonCells = 360;
constexpr double metresPerDegree = 111194.9; // along a meridian, on the mean earth radius

// The nearest place seen so far within a distance. Ties go to the lower index, so the index and
// the scan always agree.
struct NearestSoFar {
    explicit NearestSoFar(double maxMetres) : bestDistance(maxMetres) {}
    void consider(std::size_t i, double d)
    {
        if (d < bestDistance || (d == bestDistance && (!best || i < *best))) {
            bestDistance = d;
            best = i;
        }
    }
    std::optional<std::size_t> best;
    double bestDistance;
};

std::vector<Gazetteer::Place> loadGeonames()
{
    std::vector<Gazetteer::Place> places;
    const int count = geonames_get_n_cities();
    places.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        GeonamesCity *city = geonames_get_city(i);
        if (!city) {
            continue;
        }
        Gazetteer::Place p;
        p.name = QString::fromUtf8(geonames_city_get_name(city));
        p.state = QString::fromUtf8(geonames_city_get_state(city));
        p.country = QString::fromUtf8(geonames_city_get_country(city));
        p.countryCode = QString::fromUtf8(geonames_city_get_country_code(city));
        p.coordinate = {geonames_city_get_latitude(city), geonames_city_get_longitude(city)};
        p.population = geonames_city_get_population(city);
        geonames_city_free(city);
        if (CLLocationCoordinate2DIsValid(p.coordinate)) {
            places.push_back(std::move(p));
        }
    }
    return places;
}

} // namespace

namespace
{

// The list takes a noticeable moment to read, so it is read on a thread of its own as soon as a
// geocoder exists, and the first answer waits only for what is left of that.
std::shared_future<const Gazetteer *> &loading()
{
    static std::shared_future<const Gazetteer *> future =
        std::async(std::launch::async, [] {
            static const Gazetteer gazetteer(loadGeonames());
            return &gazetteer;
        }).share();
    return future;
}

} // namespace

void Gazetteer::preload()
{
    loading();
}

const Gazetteer &Gazetteer::instance()
{
    return *loading().get();
}

int Gazetteer::cellOf(double latitude, double longitude)
{
    const int row = std::clamp(static_cast<int>(std::floor(latitude + 90.0)), 0, latCells - 1);
    const int col = std::clamp(static_cast<int>(std::floor(longitude + 180.0)), 0, lonCells - 1);
    return row * lonCells + col;
}

Gazetteer::Gazetteer(std::vector<Place> places) : m_places(std::move(places))
{
    m_cellStart.assign(latCells * lonCells + 1, 0);
    for (const Place &p : m_places) {
        ++m_cellStart[cellOf(p.coordinate.latitude, p.coordinate.longitude) + 1];
    }
    for (std::size_t c = 1; c < m_cellStart.size(); ++c) {
        m_cellStart[c] += m_cellStart[c - 1];
    }
    m_cellPlaces.resize(m_places.size());
    std::vector<std::uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::uint32_t i = 0; i < m_places.size(); ++i) {
        const int c = cellOf(m_places[i].coordinate.latitude, m_places[i].coordinate.longitude);
        m_cellPlaces[fill[c]++] = i;
    }
}

std::optional<std::size_t> Gazetteer::nearest(const CLLocationCoordinate2D &at, double maxMetres) const
{
    if (!CLLocationCoordinate2DIsValid(at) || !(maxMetres >= 0.0)) {
        return std::nullopt;
    }
    // Every cell that a circle of maxMetres around the point can touch; near the poles the circle
    // spans all longitudes.
    const double dLat = maxMetres / metresPerDegree;
    const double lat0 = std::max(-90.0, at.latitude - dLat);
    const double lat1 = std::min(90.0, at.latitude + dLat);
    const double widest = std::cos(std::max(std::abs(lat0), std::abs(lat1)) * std::numbers::pi / 180.0);
    const double dLon = widest > 1e-9 ? dLat / widest : 360.0;

    const int row0 = std::clamp(static_cast<int>(std::floor(lat0 + 90.0)), 0, latCells - 1);
    const int row1 = std::clamp(static_cast<int>(std::floor(lat1 + 90.0)), 0, latCells - 1);
    int col0 = 0;
    int col1 = lonCells - 1;
    if (dLon < 180.0) {
        col0 = static_cast<int>(std::floor(at.longitude - dLon + 180.0));
        col1 = static_cast<int>(std::floor(at.longitude + dLon + 180.0));
    }

    NearestSoFar found(maxMetres);
    for (int row = row0; row <= row1; ++row) {
        for (int col = col0; col <= col1 && col - col0 < lonCells; ++col) {
            const int wrapped = ((col % lonCells) + lonCells) % lonCells;
            const int cell = row * lonCells + wrapped;
            for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const std::uint32_t i = m_cellPlaces[k];
                found.consider(i, CLDistanceBetween(at, m_places[i].coordinate));
            }
        }
    }
    return found.best;
}

std::optional<std::size_t> Gazetteer::nearestByScan(const CLLocationCoordinate2D &at, double maxMetres) const
{
    NearestSoFar found(maxMetres);
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        found.consider(i, CLDistanceBetween(at, m_places[i].coordinate));
    }
    return found.best;
}
