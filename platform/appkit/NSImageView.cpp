/*
 * Passes frame style and scaling through to the image well and stores neither itself; without a
 * well, reads give 0 and writes do nothing.
 */
#include "platform/appkit/NSImageView.h"

#include "platform/framework/controls/ImageWell.h"

int NSImageView::imageFrameStyle() const
{
    return m_well ? m_well->FrameStyle() : 0;
}

void NSImageView::setImageFrameStyle(int style)
{
    if (m_well) {
        m_well->setFrameStyle(style);
    }
}

int NSImageView::imageScaling() const
{
    return m_well ? m_well->Scaling() : 0;
}

void NSImageView::setImageScaling(int scaling)
{
    if (m_well) {
        m_well->setScaling(scaling);
    }
}
