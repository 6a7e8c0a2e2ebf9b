/*
 * Answers reverse geocoding requests through the event loop, from a replaceable backend or, when
 * that is empty, from the gazetteer. Each geocoder copies the default backend when it is made, so
 * a later change of the default does not reach it. A request is counted and queued on the
 * geocoder's context object, and its turn then computes the answer, hands it to the handler and
 * lowers the count.
 */
#include "platform/corelocation/CLGeocoder.h"

#include "platform/corelocation/Gazetteer.h"
#include "platform/framework/Application.h"
#include "platform/framework/EventDelivery.h"

#include <QTimer>
#include <QtGlobal>

#include <exception>

namespace
{

CLGeocoder::Backend &defaultBackend()
{
    static CLGeocoder::Backend backend;
    return backend;
}

} // namespace

CLGeocoder::CLGeocoder() : m_backend(defaultBackend()), m_context(std::make_unique<QObject>())
{
    // The list is read in the background, but not while the window is coming on screen.
    Application::afterStart([] { Gazetteer::preload(); });
}

CLGeocoder::~CLGeocoder() = default;

void CLGeocoder::setDefaultBackend(Backend backend)
{
    defaultBackend() = std::move(backend);
}

CLGeocoder::Answer CLGeocoder::reverseFromGazetteer(const CLLocation &location)
{
    // nearest() refuses such a coordinate too; testing it here gives the caller a message of its
    // own.
    if (!CLLocationCoordinate2DIsValid(location.coordinate())) {
        return CLError{CLError::GeocodeFoundNoResult, QStringLiteral("The location is not on the globe.")};
    }
    const Gazetteer &gazetteer = Gazetteer::instance();
    const auto index = gazetteer.nearest(location.coordinate(), maximumDistanceMetres);
    if (!index) {
        return CLError{CLError::GeocodeFoundNoResult,
                       QStringLiteral("No known place is near this location.")};
    }
    const Gazetteer::Place &place = gazetteer.places()[*index];
    CLPlacemark mark;
    mark.name = place.name;
    mark.locality = place.name;
    mark.administrativeArea = place.state;
    mark.country = place.country;
    mark.ISOcountryCode = place.countryCode;
    // The matched place's own coordinate, not the one asked about; the two can be up to
    // maximumDistanceMetres apart.
    mark.location = CLLocation(place.coordinate);
    mark.addressDictionary.insert(QStringLiteral("Name"), place.name);
    mark.addressDictionary.insert(QStringLiteral("City"), place.name);
    // Only the state is left out when empty; the other keys are always present, even with an empty
    // text.
    if (!place.state.isEmpty()) {
        mark.addressDictionary.insert(QStringLiteral("State"), place.state);
    }
    mark.addressDictionary.insert(QStringLiteral("Country"), place.country);
    mark.addressDictionary.insert(QStringLiteral("CountryCode"), place.countryCode);
    return std::vector<CLPlacemark>{std::move(mark)};
}

void CLGeocoder::reverseGeocodeLocation(const CLLocation &location,
                                        std::shared_ptr<CLGeocoderCompletionHandler> handler,
                                        const QVariant &tag)
{
    // Counted before queuing, so isGeocoding() is true once this returns; two requests in a row
    // take it to 2, and it falls to 0 after the second answer.
    ++m_inFlight;
    QTimer::singleShot(0, m_context.get(), [this, location, handler = std::move(handler), tag] {
        // Busy until the handler has run, also when it fails.
        struct Done {
            int &count;
            ~Done() { --count; }
        } done{m_inFlight};
        // The backend runs even without a handler; its answer is then dropped.
        Answer answer = m_backend ? m_backend(location) : reverseFromGazetteer(location);
        if (!handler) {
            return;
        }
        // An error that leaves the handler ends it only, as for every other event.
        events::deliver("a geocoding completion", [&] {
            if (auto *error = std::get_if<CLError>(&answer)) {
                handler->Event_Completed(this, {}, *error, tag);
            } else if (auto &placemarks = std::get<std::vector<CLPlacemark>>(answer); placemarks.empty()) {
                // A backend's empty list becomes an error, which keeps the handler's rule that no
                // error means at least one placemark.
                handler->Event_Completed(this, {}, CLError{CLError::GeocodeFoundNoResult, QString()}, tag);
            } else {
                handler->Event_Completed(this, placemarks, std::nullopt, tag);
            }
        });
    });
}
