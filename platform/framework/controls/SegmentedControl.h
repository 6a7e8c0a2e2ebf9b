#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <QFont>

#include <vector>

class SegmentedView;

// A row of segments with titles and widths. With selection style 0 a pressed segment becomes the
// only selected one; style 1 toggles it; style 2 selects nothing. Pressed reports the index.
class SegmentedControl : public Control
{
    Q_OBJECT
  public:
    struct Segment {
        QString Title;
        int Width = 0;
        bool Selected = false;
        bool Enabled = true;
    };

    explicit SegmentedControl(const QString &name, QObject *parent = nullptr);
    ~SegmentedControl() override;

    QWidget *widget() const override;

    int SelectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(int style) { m_selectionStyle = style; }
    int ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int style);

    void AddSegment(const QString &title, int width, bool selected = false);
    int SegmentCount() const { return int(m_segments.size()); }
    const Segment &segment(int index) const { return m_segments.at(std::size_t(index)); }
    void setSegmentSelected(int index, bool on);
    void setSegmentEnabled(int index, bool on);
    // The first selected segment, or -1.
    int SelectedSegmentIndex() const;
    // Gives the segments widths that together fill the control, keeping their proportions.
    void SizeToFit();

    QFont segmentFont() const;
    void setSegmentFont(const QFont &font);

    // Presses a segment as the user would: selects it by the style and raises Pressed.
    void Press(int index);

    // Where segment index stands in the control now.
    QRect segmentRect(int index) const;

    std::function<void(int segmentIndex)> Pressed;

  private:
    friend class SegmentedView;

    ControlView<SegmentedView> m_view;
    std::vector<Segment> m_segments;
    int m_selectionStyle = 0;
    int m_buttonStyle = 0;
};
