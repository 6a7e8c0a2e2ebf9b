#pragma once

#include "platform/corelocation/CLLocationCoordinate2D.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The offline list of places (libgeonames), read once, with a grid index for nearest-place queries.
class Gazetteer
{
  public:
    struct Place {
        QString name;
        QString state;
        QString country;
        QString countryCode;
        CLLocationCoordinate2D coordinate;
        std::uint32_t population = 0;
    };

    // The process-wide gazetteer over libgeonames, loaded on first use.
    static const Gazetteer &instance();
    // Starts reading the library's list in the background, if that has not begun yet.
    static void preload();

    // Builds one over the given places (tests and benchmarks).
    explicit Gazetteer(std::vector<Place> places);

    const std::vector<Place> &places() const { return m_places; }

    // The nearest place no farther than maxMetres, through the index.
    std::optional<std::size_t> nearest(const CLLocationCoordinate2D &at, double maxMetres) const;
    // The same answer by looking at every place; the yardstick for the index.
    std::optional<std::size_t> nearestByScan(const CLLocationCoordinate2D &at, double maxMetres) const;

  private:
    static int cellOf(double latitude, double longitude);

    std::vector<Place> m_places;
    // Places by one-degree cell: m_cellStart[c]..m_cellStart[c+1] index into m_cellPlaces.
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellPlaces;
};
