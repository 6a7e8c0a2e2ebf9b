#pragma once

#include <QPointer>
#include <QString>

// The Qt view behind a control, and what happens to it when the control goes. A window adopts its
// controls' views as children and deletes them with itself, so the control may go first: a view
// that calls back into its control has detach(), and is cut off here. A view that never found a
// parent goes with its control, through the event loop, because the control may be destroyed from
// inside one of the view's own events.
template <class View> class ControlView
{
  public:
    ControlView(View *view, const QString &name) : m_view(view) { m_view->setObjectName(name); }
    ~ControlView()
    {
        if (!m_view) {
            return;
        }
        if constexpr (requires(View & v) { v.detach(); }) {
            m_view->detach();
        }
        if (!m_view->parent()) {
            m_view->deleteLater();
        }
    }
    ControlView(const ControlView &) = delete;
    ControlView &operator=(const ControlView &) = delete;

    View *get() const { return m_view; }
    operator View *() const { return m_view; }
    View *operator->() const { return m_view; }

  private:
    QPointer<View> m_view;
};

// A view's way back to its control, cut off by the control's ControlView when the control goes;
// the view checks m_owner before every call back.
template <class Owner> class OwnerLink
{
  public:
    explicit OwnerLink(Owner *owner) : m_owner(owner) {}
    void detach() { m_owner = nullptr; }

  protected:
    Owner *m_owner;
};
