#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// Which edges of a control keep their distance to the same edge of its parent when it resizes.
struct EdgeLocks
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// The base of every designed control: a name, a designed rectangle in window coordinates, edge
// locks relative to the parent control (a group box) or the window, and the Qt widget behind it.
// Event slots are std::function members on the concrete classes, named after the event.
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

    bool enabled() const { return widget()->isEnabled(); }
    void setEnabled(bool on) { widget()->setEnabled(on); }
    bool visible() const { return widget()->isVisible(); }
    void setVisible(bool on) { widget()->setVisible(on); }
    QString tooltip() const { return widget()->toolTip(); }
    void setTooltip(const QString &text) { widget()->setToolTip(text); }

    // Raised once, after the window and all of its controls exist.
    std::function<void()> Open;

private:
    QString m_name;
};
