/*
 * Wraps a QPushButton that itself holds the caption and font, and relays its clicked signal to
 * Action.
 */
#include "platform/framework/controls/PushButton.h"

#include "platform/framework/Fonts.h"

#include <QPushButton>

PushButton::PushButton(const QString &name, QObject *parent)
    : Control(name, parent), m_button(new QPushButton, name)
{
    m_button->setFont(fonts::designed(QStringLiteral("SF Pro"), 0, true));
    // Qt would otherwise let Enter press the button when it has the focus in a dialog.
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] { Control::raise(Action); });
}

PushButton::~PushButton() = default;

QWidget *PushButton::widget() const
{
    return m_button;
}

QPushButton *PushButton::button() const
{
    return m_button;
}

QString PushButton::Caption() const
{
    return m_button->text();
}

void PushButton::setCaption(const QString &caption)
{
    m_button->setText(caption);
}

bool PushButton::Bold() const
{
    return m_button->font().bold();
}

void PushButton::setBold(bool on)
{
    // Changing a copy of the current font keeps its family and size.
    QFont font = m_button->font();
    font.setBold(on);
    m_button->setFont(font);
}

void PushButton::setFont(const QFont &font)
{
    m_button->setFont(font);
}

QFont PushButton::font() const
{
    return m_button->font();
}

void PushButton::Push()
{
    // Qt ignores click() on a disabled button, so Action is not raised then.
    m_button->click();
}
