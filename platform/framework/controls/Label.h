#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <QColor>
#include <QFont>

class QLabel;

// A text label: single-line, left-aligned and not selectable unless told otherwise.
class Label : public Control
{
    Q_OBJECT
  public:
    enum class Alignment { Left, Center, Right };

    explicit Label(const QString &name, QObject *parent = nullptr);
    ~Label() override;

    QWidget *widget() const override;
    QLabel *label() const;
    // Paints the label on screen at once, handling no other event on the way.
    void repaintNow();

    QString Text() const;
    void setText(const QString &text);
    bool Bold() const;
    void setBold(bool on);
    void setFont(const QFont &font);
    QFont font() const;
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    bool Multiline() const { return m_multiline; }
    void setMultiline(bool on);
    bool Selectable() const { return m_selectable; }
    void setSelectable(bool on);
    // The designed text colour; black follows the appearance unless the label has a background.
    void setTextColor(const QColor &color);
    QColor TextColor() const { return m_color; }
    // An opaque background of the label's own; none (an invalid colour) draws none.
    void setBackgroundColor(const QColor &color);
    QColor BackgroundColor() const { return m_background; }

  private:
    void applyAlignment();
    void applyColours();

    ControlView<QLabel> m_label;
    Alignment m_alignment = Alignment::Left;
    bool m_multiline = false;
    bool m_selectable = false;
    QColor m_color = Qt::black;
    QColor m_background;
};
