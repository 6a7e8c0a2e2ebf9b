#pragma once

#include "platform/corelocation/CLLocation.h"
#include "platform/corelocation/CLPlacemark.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class CLGeocoder;

// The error a geocoding request can end with.
struct CLError {
    enum Code { GeocodeFoundNoResult = 8, GeocodeCanceled = 10 };
    int code = GeocodeFoundNoResult;
    QString localizedDescription;
};

// The base of the objects that receive a request's answer, as the event Completed.
class CLGeocoderCompletionHandler
{
  public:
    virtual ~CLGeocoderCompletionHandler() = default;
    // error is empty when the request succeeded; placemarks is then not empty.
    virtual void Event_Completed(CLGeocoder *geocoder, const std::vector<CLPlacemark> &placemarks,
                                 const std::optional<CLError> &error, const QVariant &tag) = 0;
};

// Reverse geocoding from the offline gazetteer. A request returns at once; its answer is delivered
// through the event loop, after the requesting code has returned, exactly once per request.
// Requests made while others are in flight are answered each in turn.
class CLGeocoder
{
  public:
    using Answer = std::variant<std::vector<CLPlacemark>, CLError>;
    using Backend = std::function<Answer(const CLLocation &)>;

    // Farther than this from every place of the gazetteer, a request ends with an error. 50 km
    // keeps the answer a place the photo can fairly be said to be at, while the gazetteer (towns
    // of about 15,000 people and more) still answers for most of the inhabited land.
    static constexpr double maximumDistanceMetres = 50000.0;

    CLGeocoder();
    ~CLGeocoder();
    CLGeocoder(const CLGeocoder &) = delete;
    CLGeocoder &operator=(const CLGeocoder &) = delete;

    // True from a request until its answer (the last one outstanding) has been delivered.
    bool isGeocoding() const { return m_inFlight > 0; }

    void reverseGeocodeLocation(const CLLocation &location,
                                std::shared_ptr<CLGeocoderCompletionHandler> handler,
                                const QVariant &tag = QVariant());

    // The answer of the gazetteer for a location, without the event loop.
    static Answer reverseFromGazetteer(const CLLocation &location);

    // Replaces where answers come from, for every geocoder made afterwards (tests script answers
    // this way); an empty function restores the gazetteer.
    static void setDefaultBackend(Backend backend);
    // Replaces it for this geocoder only.
    void setBackend(Backend backend) { m_backend = std::move(backend); }

  private:
    Backend m_backend;
    int m_inFlight = 0;
    std::unique_ptr<QObject> m_context; // owns the pending deliveries; they die with the geocoder
};
