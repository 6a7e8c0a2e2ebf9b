#include "app/BundlePictures.h"
#include "mainwindow/Window1.h"
#include "map/details.h"
#include "platform/appkit/NSImage.h"
#include "platform/framework/Application.h"
#include "platform/framework/Speech.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/TextArea.h"

namespace
{

constexpr int PauseMs = 100;

} // namespace

// Reads the details aloud. Each control is read when its sentence comes; only the note cuts off
// speech already playing, the later sentences wait behind it.
void Window1::btnSpeak_Action(PushButton *)
{
    using details::lineEnd;
    Speech &speech = Speech::instance();

    const QString note = picnote()->Text();
    if (text::isBlank(note)) {
        return;
    }
    speech.speak(note + lineEnd + lineEnd, true);
    Application::SleepCurrentThread(PauseMs);

    const QString date = DateTakenOn()->Text();
    if (!text::isBlank(date)) {
        speech.speak(QStringLiteral("Taken On  ") + date + lineEnd, false);
    }
    Application::SleepCurrentThread(PauseMs);

    const QString latitude = gpslatitude()->Text();
    const QString longitude = gpslongitude()->Text();
    if (!text::isBlank(latitude) && !text::isBlank(longitude)) {
        speech.speak(QStringLiteral("GPS Coordinates. Latitude ") + latitude + QStringLiteral(" Longitude ") +
                         longitude + lineEnd,
                     false);
    }
    Application::SleepCurrentThread(PauseMs);

    const QString place = gpsplace()->Text();
    if (!text::isBlank(place)) {
        speech.speak(QStringLiteral("    Place ") + place + lineEnd, false);
    }
    Application::SleepCurrentThread(PauseMs);

    // The country rides on the address sentence; without an address it is said on its own.
    const QString address = gpsaddress()->Text();
    const QString country = gpscountry()->Text();
    QString sentence;
    if (!text::isBlank(address)) {
        sentence = QStringLiteral("Address ") + address + lineEnd;
    }
    if (!text::isBlank(country)) {
        sentence += QStringLiteral(" ") + country + lineEnd;
    }
    if (!sentence.isEmpty()) {
        speech.speak(sentence, false);
    }
}

// The template image is made and dropped: the button keeps its designed look.
void Window1::btnSpeak_Open(PushButton *)
{
    if (const auto picture = speak()) {
        NSImage image(picture->image());
        image.setSize(QSizeF(16, 16));
        image.setIsTemplate(true);
    }
}
