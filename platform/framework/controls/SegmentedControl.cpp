/*
 * Draws a row of segments in one widget and turns clicks into selection changes. The control holds
 * the segment list; the view keeps only the index being pressed and reads the rest through its
 * owner, so painting and hit testing use the same segmentRect. A left press records a segment, and
 * a release on the same one calls Press, which updates the selection and then raises Pressed.
 * Stored widths act as proportions, scaled to the view's current width whenever a rectangle is
 * asked for.
 */
#include "platform/framework/controls/SegmentedControl.h"

#include "platform/framework/Colours.h"
#include "platform/framework/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

// Paints the segments and turns a click released on the segment where it began into a press.
class SegmentedView : public QWidget, public OwnerLink<SegmentedControl>
{
  public:
    explicit SegmentedView(SegmentedControl *owner) : OwnerLink(owner)
    {
        setFont(fonts::designed(QStringLiteral("SF Pro")));
        setMouseTracking(false);
        // Tab can reach the control, but clicking it leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_owner) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &colours = palette();
        // The half pixels put the one-pixel outline on pixel centres, so it stays sharp: a view
        // 100 wide gets an outline from 0.5 to 99.5.
        const QRectF outline = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
        QPainterPath frame;
        frame.addRoundedRect(outline, 5, 5);
        painter.fillPath(
            frame, colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button));
        // Segment fills are plain rectangles; the clip keeps the outer ones inside the rounded
        // corners.
        painter.setClipPath(frame);
        // The selection colour is darkened where its text would not read on it.
        const QColor selectedFill = colours::readableFill(colours.color(QPalette::Highlight),
                                                          colours.color(QPalette::HighlightedText));
        for (int i = 0; i < m_owner->SegmentCount(); ++i) {
            const auto &segment = m_owner->segment(i);
            const QRect area = m_owner->segmentRect(i);
            const bool down = i == m_pressed;
            if (segment.Selected || down) {
                QColor fill = selectedFill;
                // A selected segment keeps its selection colour while held down; only an
                // unselected one shows the pressed shade.
                if (down && !segment.Selected) {
                    fill = colours.color(QPalette::Mid);
                }
                painter.fillRect(area, fill);
            }
            if (i > 0) {
                painter.setPen(colours.color(QPalette::Mid));
                painter.drawLine(QPointF(area.left() + 0.5, outline.top()),
                                 QPointF(area.left() + 0.5, outline.bottom()));
            }
            QColor text = segment.Selected ? colours.color(QPalette::HighlightedText)
                                           : colours.color(QPalette::ButtonText);
            if (!segment.Enabled || !isEnabled()) {
                text = colours.color(QPalette::Disabled, QPalette::ButtonText);
            }
            painter.setPen(text);
            // A title wider than its segment is drawn smaller rather than cut off.
            QFont titleFont = font();
            const int room = std::max(1, area.width() - 6);
            // At most eight steps are taken, with a floor of 8 pixels or 6 points, so a long title
            // can still be too wide: one of 13 pixels reaches 8 after five steps.
            for (int step = 0; step < 8 && QFontMetrics(titleFont).horizontalAdvance(segment.Title) > room;
                 ++step) {
                // pixelSize() is -1 for a font sized in points, which is then stepped by half
                // points.
                if (titleFont.pixelSize() > 0) {
                    titleFont.setPixelSize(std::max(8, titleFont.pixelSize() - 1));
                } else {
                    titleFont.setPointSizeF(std::max(6.0, titleFont.pointSizeF() - 0.5));
                }
            }
            painter.setFont(titleFont);
            painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, segment.Title);
            painter.setFont(font());
        }
        // The outline is drawn last and unclipped, so the fills cannot cover it.
        painter.setClipping(false);
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawPath(frame);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            // This is -1 for a disabled segment, and the release then does nothing.
            m_pressed = segmentAt(event->position().toPoint());
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // The pressed state is cleared before Press runs the Pressed handler, so a repaint from
        // there does not show the segment held down.
        const int pressed = m_pressed;
        m_pressed = -1;
        update();
        if (m_owner && pressed >= 0 && segmentAt(event->position().toPoint()) == pressed) {
            m_owner->Press(pressed);
        }
    }

  private:
    int segmentAt(const QPoint &point) const
    {
        if (!m_owner || !rect().contains(point)) {
            return -1;
        }
        for (int i = 0; i < m_owner->SegmentCount(); ++i) {
            if (m_owner->segmentRect(i).contains(point) && m_owner->segment(i).Enabled) {
                return i;
            }
        }
        return -1;
    }

    int m_pressed = -1;
};

SegmentedControl::SegmentedControl(const QString &name, QObject *parent)
    : Control(name, parent), m_view(new SegmentedView(this), name)
{
}

SegmentedControl::~SegmentedControl() = default;

QWidget *SegmentedControl::widget() const
{
    return m_view;
}

void SegmentedControl::setButtonStyle(int style)
{
    m_buttonStyle = style;
    m_view->update();
}

// Neither this nor setSegmentSelected applies the selection style or raises Pressed, so code can
// leave several segments selected even with style 0, until the next press.
void SegmentedControl::AddSegment(const QString &title, int width, bool selected)
{
    m_segments.push_back(Segment{title, std::max(0, width), selected, true});
    m_view->update();
}

void SegmentedControl::setSegmentSelected(int index, bool on)
{
    if (index < 0 || index >= SegmentCount()) {
        return;
    }
    m_segments[std::size_t(index)].Selected = on;
    m_view->update();
}

void SegmentedControl::setSegmentEnabled(int index, bool on)
{
    if (index < 0 || index >= SegmentCount()) {
        return;
    }
    m_segments[std::size_t(index)].Enabled = on;
    m_view->update();
}

int SegmentedControl::SelectedSegmentIndex() const
{
    for (int i = 0; i < SegmentCount(); ++i) {
        if (m_segments[std::size_t(i)].Selected) {
            return i;
        }
    }
    return -1;
}

void SegmentedControl::SizeToFit()
{
    int total = 0;
    for (const auto &segment : m_segments) {
        total += segment.Width;
    }
    const int available = designedRect.isNull() ? m_view->width() : designedRect.width();
    if (m_segments.empty() || available <= 0) {
        return;
    }
    int used = 0;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const bool last = i + 1 == m_segments.size();
        // The last segment takes what remains, so rounding down loses no pixels: widths 1, 1, 1 in
        // 100 become 33, 33 and 34. If all widths are 0, the space is split evenly.
        const int width =
            last ? available - used
                 : (total > 0 ? m_segments[i].Width * available / total : available / int(m_segments.size()));
        m_segments[i].Width = width;
        used += width;
    }
    m_view->update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= SegmentCount()) {
        return {};
    }
    // Segments share the control's current width in proportion to their widths.
    long long total = 0;
    for (const auto &segment : m_segments) {
        total += segment.Width;
    }
    const int width = m_view->width();
    long long before = 0;
    for (int i = 0; i < index; ++i) {
        before += m_segments[std::size_t(i)].Width;
    }
    // Both edges come from running sums rather than rounded widths, so neighbours meet without a
    // gap and the last one ends at the view's edge: widths 1, 1, 1 in 100 give edges 0, 33, 66 and
    // 100.
    const long long through = before + m_segments[std::size_t(index)].Width;
    const int n = SegmentCount();
    const int left = total > 0 ? int(before * width / total) : index * width / n;
    const int right = total > 0 ? int(through * width / total) : (index + 1) * width / n;
    return QRect(left, 0, right - left, m_view->height());
}

QFont SegmentedControl::segmentFont() const
{
    return m_view->font();
}

// Painting starts each title from this font, so shrinking one title affects no other.
void SegmentedControl::setSegmentFont(const QFont &font)
{
    m_view->setFont(font);
    m_view->update();
}

void SegmentedControl::Press(int index)
{
    if (index < 0 || index >= SegmentCount() || !m_segments[std::size_t(index)].Enabled) {
        return;
    }
    // With style 0, pressing the selected segment again leaves it selected; it does not clear the
    // selection.
    if (m_selectionStyle == 0) {
        for (int i = 0; i < SegmentCount(); ++i) {
            m_segments[std::size_t(i)].Selected = i == index;
        }
    } else if (m_selectionStyle == 1) {
        m_segments[std::size_t(index)].Selected = !m_segments[std::size_t(index)].Selected;
    }
    m_view->update();
    // Raised after the selection is updated, so a handler reads the new state, and raised even
    // when the press changed nothing.
    Control::raise(Pressed, index);
}
