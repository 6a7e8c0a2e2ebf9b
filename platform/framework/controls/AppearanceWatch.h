#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

// Calls back when what a view's colours are made from changes: its own or the application's
// palette, the desktop theme or the style. It belongs to the control, so the call back ends
// with the control even when the view outlives it.
class AppearanceWatch : public QObject
{
  public:
    AppearanceWatch(QObject *owner, QWidget *view, std::function<void()> changed)
        : QObject(owner), m_changed(std::move(changed))
    {
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ThemeChange:
        case QEvent::StyleChange:
            // Applying the colours changes the palette once more; that change needs nothing.
            if (!m_applying) {
                m_applying = true;
                m_changed();
                m_applying = false;
            }
            break;
        default:
            break;
        }
        return false;
    }

  private:
    std::function<void()> m_changed;
    bool m_applying = false;
};
