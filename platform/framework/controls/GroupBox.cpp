/*
 * Wraps a QGroupBox as a control; the caption is kept in the box itself, while transparency is
 * also kept as a flag beside the style settings it turns into.
 */
#include "platform/framework/controls/GroupBox.h"

#include "platform/framework/Fonts.h"

#include <QGroupBox>

GroupBox::GroupBox(const QString &name, QObject *parent) : Control(name, parent), m_box(new QGroupBox, name)
{
    m_box->setFont(fonts::designed(QStringLiteral("SF Pro")));
    // The box only paints; clicks go to the controls above it or to nothing.
    m_box->setFocusPolicy(Qt::NoFocus);
}

GroupBox::~GroupBox() = default;

QWidget *GroupBox::widget() const
{
    return m_box;
}

QString GroupBox::Caption() const
{
    return m_box->title();
}

void GroupBox::setCaption(const QString &caption)
{
    m_box->setTitle(caption);
}

void GroupBox::setTransparent(bool on)
{
    m_transparent = on;
    m_box->setFlat(on);
    // The empty style sheet removes the rule again, which brings the style's own frame back.
    m_box->setStyleSheet(on ? QStringLiteral("QGroupBox { border: none; background: transparent; }")
                            : QString());
}
