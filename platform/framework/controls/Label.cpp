#include "platform/framework/controls/Label.h"

#include "platform/framework/Fonts.h"

#include <QLabel>

Label::Label(const QString &name, QObject *parent) : Control(name, parent), m_label(new QLabel, name)
{
    m_label->setFont(fonts::designed(QStringLiteral("SF Pro")));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAutoFillBackground(false);
    applyAlignment();
    applyColours();
}

Label::~Label() = default;

QWidget *Label::widget() const
{
    return m_label;
}

QLabel *Label::label() const
{
    return m_label;
}

void Label::repaintNow()
{
    m_label->repaint();
}

QString Label::Text() const
{
    return m_label->text();
}

void Label::setText(const QString &text)
{
    m_label->setText(text);
}

bool Label::Bold() const
{
    return m_label->font().bold();
}

void Label::setBold(bool on)
{
    QFont font = m_label->font();
    font.setBold(on);
    m_label->setFont(font);
}

void Label::setFont(const QFont &font)
{
    m_label->setFont(font);
}

QFont Label::font() const
{
    return m_label->font();
}

void Label::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    applyAlignment();
}

void Label::setMultiline(bool on)
{
    m_multiline = on;
    m_label->setWordWrap(on);
    applyAlignment();
}

void Label::setSelectable(bool on)
{
    m_selectable = on;
    m_label->setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                        : Qt::NoTextInteraction);
}

void Label::setTextColor(const QColor &color)
{
    m_color = color;
    applyColours();
}

void Label::setBackgroundColor(const QColor &color)
{
    m_background = color;
    applyColours();
}

void Label::applyColours()
{
    // The designed black follows the appearance: on the window's own background it is the
    // palette's text colour, light on a dark desktop. On a background of its own, and in any
    // other designed colour, the text keeps its colour.
    QPalette palette;
    if (m_color != QColor(Qt::black) || m_background.isValid()) {
        palette.setColor(QPalette::WindowText, m_color);
        palette.setColor(QPalette::Text, m_color);
    }
    if (m_background.isValid()) {
        palette.setColor(QPalette::Window, m_background);
    }
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(m_background.isValid());
}

void Label::applyAlignment()
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_alignment == Alignment::Center) {
        horizontal = Qt::AlignHCenter;
    } else if (m_alignment == Alignment::Right) {
        horizontal = Qt::AlignRight;
    }
    // A single line sits at the top, as a label's text does.
    m_label->setAlignment(horizontal | Qt::AlignTop);
}
