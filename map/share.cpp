#include "app/BundlePictures.h"
#include "mainwindow/Window1.h"
#include "map/details.h"
#include "platform/appkit/NSImage.h"
#include "platform/appkit/SharingPicker.h"
#include "platform/framework/Application.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Text.h"
#include "platform/framework/WindowGuard.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/framework/services/Clipboard.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/mapkit/MKMapSnapshotter.h"
#include "platform/mapkit/MKMapView.h"
#include "platform/mapkit/MapControl.h"

#include <QPainter>

namespace
{

// The pin goes in at its own size, centred across, with its bottom edge (the tip) on the
// picture's middle line, so that it marks the centre of the map.
void drawPinAtCentre(QImage &map, const QImage &pin)
{
    const double x = (map.width() - pin.width()) * 0.5;
    const double y = (map.height() - 2 * pin.height()) * 0.5;
    QPainter painter(&map);
    painter.drawImage(QPointF(x, y), pin);
}

} // namespace

void Window1::btnshare_Action(PushButton *button)
{
    if (!button) {
        button = btnshare();
    }
    const std::shared_ptr<Picture> preview = imagepreview()->Image();
    if (!preview || preview->isNull() || PhotoList()->RowCount() == 0) {
        return;
    }
    shares = {};
    const NSImage previewImage(preview->image().copy());

    const QString detailsText = details::shareText(
        {picnote()->Text(), DateTakenOn()->Text(), gpslatitude()->Text(), gpslongitude()->Text(),
         gpsplace()->Text(), gpsaddress()->Text(), gpscountry()->Text()});
    Clipboard::instance().setText(detailsText);
    shares.push_back(QVariant(detailsText));
    shares.push_back(QVariant(previewImage.pixels()));

    if (!text::isBlank(gpslatitude()->Text()) && !text::isBlank(gpslongitude()->Text())) {
        centerthemap();
        MKMapView *view = mapview ? mapview : map()->mapView();
        MKMapSnapshotOptions options;
        options.mapType = view->mapType();
        options.region = view->region();
        options.size = QSizeF(2.0 * map()->widget()->width(), 2.0 * map()->widget()->height());
        MKMapSnapshotter snapshotter(options);
        snapshotter.start();
        // Other handlers run during the wait, a second press of this button among them; the
        // snapshotter always completes, so the wait ends. The user may also close the window
        // meanwhile, which deletes it and its controls: then there is nothing left to share from.
        const WindowGuard window(this);
        const QPointer<PushButton> pressed(button);
        while (snapshotter.isLoading()) {
            Application::DoEvents(10);
            if (!window.stillOpen() || !pressed) {
                return;
            }
        }
        const std::shared_ptr<MKMapSnapshot> snapshot = snapshotter.snapshot();
        if (!snapshot || snapshot->image().isNull()) {
            throw RuntimeException("The map picture could not be made: " +
                                   snapshotter.errorText().toStdString());
        }
        QImage picture = snapshot->image().copy();
        if (const auto pin = thepin()) {
            drawPinAtCentre(picture, pin->image());
        }
        shares.push_back(QVariant(NSImage(picture.copy()).pixels()));
    }

    picker = std::make_shared<NSSharingServicePicker>(shares);
    QRect bounds = button->widget()->rect();
    bounds.translate(22, 15);
    picker->showRelativeToRect(bounds, button->widget(), NSSharingServicePicker::NSMaxYEdge);
    MessageBox(QStringLiteral("The Notes has been Saved to the Clipboard. You can paste it into the text"));
}

void Window1::btnshare_Open(PushButton *button)
{
    const auto picture = share();
    if (!picture) {
        return;
    }
    NSImage image(picture->image());
    image.setSize(QSizeF(16, 16));
    image.setIsTemplate(true);
    // A button draws its icon left of its title, the look the design asks for.
    QWidget *view = button->widget();
    view->setProperty("icon", image.icon());
    view->setProperty("iconSize", QSize(16, 16));
}
