#pragma once

#include "platform/appkit/NSImage.h"
#include "platform/appkit/NSObject.h"

#include <QRectF>

#include <memory>

class QAbstractButton;

// A button that serves as a toolbar item's view or stands behind a push button. Subclasses
// handle the click in Event_Action.
class NSButton : public NSObject
{
  public:
    // AppKit's bezel style numbers that the application uses.
    static constexpr int NSBezelStyleRounded = 1;
    static constexpr int NSBezelStyleTexturedRounded = 11;

    NSButton() = default;
    explicit NSButton(const QRectF &frame) : m_frame(frame) {}

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    int bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(int style) { m_bezelStyle = style; }
    std::shared_ptr<NSImage> image() const { return m_image; }
    void setImage(std::shared_ptr<NSImage> image) { m_image = std::move(image); }

    // The click, as the platform reports it.
    void performClick();
    virtual void Event_Action() {}

    // Puts a picture on a push button's Qt button, as its native button's image would show.
    static void setImageOn(QAbstractButton *button, const NSImage &image);

  private:
    QRectF m_frame;
    int m_bezelStyle = NSBezelStyleRounded;
    std::shared_ptr<NSImage> m_image;
};
