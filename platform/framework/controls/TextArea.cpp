#include "platform/framework/controls/TextArea.h"

#include "platform/framework/Fonts.h"

#include <QTextEdit>

TextArea::TextArea(const QString &name, QObject *parent) : Control(name, parent), m_edit(new QTextEdit, name)
{
    m_edit->setFont(fonts::designed(QStringLiteral("SF Pro")));
    m_edit->setAcceptRichText(false);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_edit->setTabChangesFocus(true);
    applyColours();
}

TextArea::~TextArea() = default;

QWidget *TextArea::widget() const
{
    return m_edit;
}

QTextEdit *TextArea::textEdit() const
{
    return m_edit;
}

QString TextArea::Text() const
{
    return m_edit->toPlainText();
}

void TextArea::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

bool TextArea::ReadOnly() const
{
    return m_edit->isReadOnly();
}

void TextArea::setReadOnly(bool on)
{
    m_edit->setReadOnly(on);
    // Read-only text can still be selected and copied.
    if (on) {
        m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TextArea::setFont(const QFont &font)
{
    m_edit->setFont(font);
}

QFont TextArea::font() const
{
    return m_edit->font();
}

void TextArea::setTextColor(const QColor &color)
{
    m_text = color;
    applyColours();
}

void TextArea::setBackgroundColor(const QColor &color)
{
    m_background = color;
    applyColours();
}

void TextArea::setAllowTabs(bool on)
{
    m_edit->setTabChangesFocus(!on);
}

void TextArea::setHasBorder(bool on)
{
    m_edit->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TextArea::setStyledText(bool on)
{
    m_edit->setAcceptRichText(on);
}

void TextArea::setHideSelection(bool on)
{
    QPalette palette = m_edit->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette.color(QPalette::Active, QPalette::HighlightedText);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, on ? Qt::transparent : highlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     on ? palette.color(QPalette::Inactive, QPalette::Text) : highlightedText);
    m_edit->setPalette(palette);
}

void TextArea::applyColours()
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, m_background);
    palette.setColor(QPalette::Text, m_text);
    m_edit->setPalette(palette);
}
