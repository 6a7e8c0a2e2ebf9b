#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include "platform/framework/EventDelivery.h"

#include <functional>
#include <vector>

// Which edges of a control keep their distance to the same edge of its parent when it resizes.
struct EdgeLocks {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// The base of every designed control: a name, a designed rectangle in window coordinates, edge
// locks relative to the parent control (a group box) or the window, and the Qt widget behind it.
// Event slots are std::function members on the concrete classes, named after the event.
// All widgets of a window stand side by side in its content area, in creation order, so window
// coordinates are widget coordinates; the parent control only matters for locks, enabling and
// visibility.
class Control : public QObject
{
    Q_OBJECT
  public:
    explicit Control(const QString &name, QObject *parent = nullptr) : QObject(parent), m_name(name)
    {
        setObjectName(name);
    }
    ~Control() override = default;

    const QString &name() const { return m_name; }

    // The Qt widget that shows this control. Made by the concrete class.
    virtual QWidget *widget() const = 0;

    // Designed geometry, window coordinates.
    QRect designedRect;
    EdgeLocks locks;
    Control *parentControl = nullptr; // the group box it stands in, or none for the window

    // Places the control at its designed rectangle; the window then moves it by its locks.
    void setDesignedGeometry(int left, int top, int width, int height, EdgeLocks edgeLocks)
    {
        designedRect = QRect(left, top, width, height);
        locks = edgeLocks;
        widget()->setGeometry(designedRect);
    }
    void setParentControl(Control *parentOfThis)
    {
        parentControl = parentOfThis;
        if (parentOfThis) {
            parentOfThis->m_children.push_back(this);
        }
        applyState();
    }
    const std::vector<QPointer<Control>> &childControls() const { return m_children; }

    // Current geometry in window coordinates.
    int Left() const { return widget()->x(); }
    int Top() const { return widget()->y(); }
    int Width() const { return widget()->width(); }
    int Height() const { return widget()->height(); }
    QRect rect() const { return widget()->geometry(); }

    // A control is enabled (and visible) when it is so itself and so is the group box it stands in.
    bool enabled() const { return m_enabled && (!parentControl || parentControl->enabled()); }
    void setEnabled(bool on)
    {
        m_enabled = on;
        applyState();
    }
    bool visible() const { return m_visible && (!parentControl || parentControl->visible()); }
    void setVisible(bool on)
    {
        m_visible = on;
        applyState();
    }
    QString tooltip() const { return widget()->toolTip(); }
    void setTooltip(const QString &text) { widget()->setToolTip(text); }

    void Refresh() { widget()->update(); }

    // Raised once, after the window and all of its controls exist.
    std::function<void()> Open;

    // Calls an event slot through the framework's one delivery point: an error that escapes the
    // handler is reported there and the event gets its default result.
    template <class R, class... Args, class... Given>
    static R raise(const std::function<R(Args...)> &slot, Given &&...args)
    {
        if (!slot) {
            return R();
        }
        return events::deliver("a control event", slot, std::forward<Given>(args)...);
    }

  private:
    void applyState()
    {
        widget()->setEnabled(enabled());
        widget()->setVisible(visible());
        for (const auto &child : m_children) {
            if (child) {
                child->applyState();
            }
        }
    }

    QString m_name;
    bool m_enabled = true;
    bool m_visible = true;
    std::vector<QPointer<Control>> m_children;
};
