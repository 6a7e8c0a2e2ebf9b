#pragma once

#include "mainwindow/Window1.h"
#include "tests/support/WaitUntil.h"
#include "map/clreversegeocodercomplete.h"
#include "platform/corelocation/CLGeocoder.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/Label.h"
#include "platform/mapkit/MKMapView.h"
#include "platform/mapkit/MapControl.h"
#include "platform/mapkit/TileLoader.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TileServer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

// The main window with its map served by a loopback tile server and a scripted geocoder.
class MapWindowFixture : public ::testing::Test
{
  protected:
    // One server for the process: the shared tile loader takes its sources once. They are handed
    // over by a call, not through the environment, which the gazetteer's thread may be reading.
    static TileServer &tiles()
    {
        static TileServer *server = [] {
            auto *s = new TileServer(QCoreApplication::instance());
            EXPECT_TRUE(s->start());
            TileLoader::Sources sources;
            sources.standard = s->urlTemplate("std");
            sources.satellite = s->urlTemplate("sat");
            sources.labels = s->urlTemplate("lbl");
            sources.timeoutMs = 1000;
            TileLoader::setSharedSources(sources);
            return s;
        }();
        return *server;
    }

    // The window lives for the whole process, and so does the bundle copy its start-up reads.
    static TestBundle &bundle()
    {
        static TestBundle copy;
        return copy;
    }

    void SetUp() override
    {
        tiles();
        ASSERT_TRUE(bundle().isValid());
        window = Window1::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->mapview, nullptr);
        if (!window->getcoord) {
            window->getcoord = std::make_shared<CLGeocoder>();
        }
        if (!window->creversegeo) {
            window->creversegeo = std::make_shared<clreversegeocodercomplete>();
        }
        script({});
        settle();
        window->removepins();
        window->canaddpin = false;
        window->candoreverse = false;
        setLabels({"", "", "", "", ""});
        spy = std::make_unique<QSignalSpy>(window->mapview, &MKMapView::regionChanged);
    }

    void TearDown() override
    {
        settle();
        spy.reset();
    }

    // Lets animations and queued region reports run out.
    void settle()
    {
        EXPECT_SOON(!window->mapview->isAnimating());
        QCoreApplication::processEvents();
        EXPECT_SOON(!window->getcoord->isGeocoding());
    }

    // Answers every request with these placemarks (none: an error), counting the requests.
    void script(std::vector<CLPlacemark> marks)
    {
        asked = 0;
        window->getcoord->setBackend([this, marks](const CLLocation &at) -> CLGeocoder::Answer {
            ++asked;
            lastAsked = at.coordinate();
            if (marks.empty()) {
                return CLError{};
            }
            return marks;
        });
    }
    void scriptError(bool asError)
    {
        if (asError) {
            script({});
        } else {
            window->getcoord->setBackend([this](const CLLocation &) -> CLGeocoder::Answer {
                ++asked;
                return std::vector<CLPlacemark>{};
            });
        }
    }
    void useGazetteer() { window->getcoord->setBackend(nullptr); }

    static QString label(Label *l) { return l->Text(); }
    void setLabels(const QStringList &texts)
    {
        window->gpslatitude()->setText(texts.value(0));
        window->gpslongitude()->setText(texts.value(1));
        window->gpsplace()->setText(texts.value(2));
        window->gpsaddress()->setText(texts.value(3));
        window->gpscountry()->setText(texts.value(4));
    }
    QStringList labels() const
    {
        return {label(window->gpslatitude()), label(window->gpslongitude()), label(window->gpsplace()),
                label(window->gpsaddress()), label(window->gpscountry())};
    }

    Window1 *window = nullptr;
    std::unique_ptr<QSignalSpy> spy;
    int asked = 0;
    CLLocationCoordinate2D lastAsked;
};
