#pragma once

#include "platform/appkit/NSObject.h"

#include <QIcon>
#include <QImage>
#include <QSizeF>

// A picture with a size in points. The pixels are kept as they are; the size says how large the
// picture is drawn, so a picture drawn at twice its size stays sharp on high-resolution screens.
class NSImage : public NSObject
{
  public:
    NSImage() = default;
    explicit NSImage(const QImage &pixels);

    const QImage &pixels() const { return m_pixels; }
    bool isNull() const { return m_pixels.isNull(); }

    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }

    // A template picture is drawn as a mask in the text colour; otherwise in its own colours.
    bool isTemplate() const { return m_isTemplate; }
    void setIsTemplate(bool on) { m_isTemplate = on; }

    // The picture as an icon at its size, tinted with the colour when it is a template.
    QIcon icon(const QColor &templateColour) const;
    QIcon icon() const;

  private:
    QImage m_pixels;
    QSizeF m_size;
    bool m_isTemplate = false;
};
