#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <QColor>
#include <QFont>

class QTextEdit;

// A multi-line text field with a vertical scroll bar, no horizontal one and a border.
class TextArea : public Control
{
    Q_OBJECT
  public:
    explicit TextArea(const QString &name, QObject *parent = nullptr);
    ~TextArea() override;

    QWidget *widget() const override;
    QTextEdit *textEdit() const;

    QString Text() const;
    void setText(const QString &text);
    bool ReadOnly() const;
    void setReadOnly(bool on);
    void setFont(const QFont &font);
    QFont font() const;
    void setTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    // The Tab key moves the focus instead of entering a tab.
    void setAllowTabs(bool on);
    void setHasBorder(bool on);
    void setSpellChecking(bool on) { m_spellChecking = on; }
    bool SpellChecking() const { return m_spellChecking; }
    void setStyledText(bool on);
    // Hides the selection while the area has no focus.
    void setHideSelection(bool on);

  private:
    void applyColours();

    ControlView<QTextEdit> m_edit;
    QColor m_text = Qt::black;
    QColor m_background = Qt::white;
    bool m_spellChecking = true;
    bool m_hideSelection = false;
};
