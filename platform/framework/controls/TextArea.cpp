#include "platform/framework/controls/TextArea.h"

#include "platform/framework/Fonts.h"
#include "platform/framework/controls/AppearanceWatch.h"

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
    new AppearanceWatch(this, m_edit, [this] { applyColours(); });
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
    m_hideSelection = on;
    applyColours();
}

void TextArea::applyColours()
{
    // The designed black text on white follows the appearance: it is the palette's text on the
    // palette's base, so that a dark desktop shows light text on a dark area. Other designed
    // colours are kept as they are.
    QPalette palette;
    if (m_text != QColor(Qt::black)) {
        palette.setColor(QPalette::Text, m_text);
    }
    if (m_background != QColor(Qt::white)) {
        palette.setColor(QPalette::Base, m_background);
    }
    if (m_hideSelection) {
        // Without the focus the selected text looks like the rest.
        const QPalette natural = m_edit->parentWidget() ? m_edit->parentWidget()->palette() : QPalette();
        const QColor text =
            m_text != QColor(Qt::black) ? m_text : natural.color(QPalette::Inactive, QPalette::Text);
        palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    }
    m_edit->setPalette(palette);
}
