#pragma once

#include "platform/appkit/NSObject.h"

#include <QList>

// A segmented control of the platform, as far as the application touches it: each segment's
// enabled state.
class NSSegmentedControl : public NSObject
{
  public:
    explicit NSSegmentedControl(int segmentCount = 1) : m_enabled(segmentCount, true) {}

    int segmentCount() const { return int(m_enabled.size()); }
    bool isEnabledForSegment(int segment) const
    {
        return segment >= 0 && segment < segmentCount() && m_enabled[segment];
    }
    void setEnabled(bool enabled, int segment)
    {
        if (segment >= 0 && segment < segmentCount()) {
            m_enabled[segment] = enabled;
        }
    }

  private:
    QList<bool> m_enabled;
};
