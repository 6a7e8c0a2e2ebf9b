#pragma once

#include "platform/framework/Control.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QMainWindow;
class QWidget;
class MenuBar;

// A designed window: a QMainWindow whose central widget is the content area that holds the
// controls. Width and Height are the content's size (menu bar and toolbar excluded).
// A subclass builds itself by calling build() at the end of its constructor: Layout and
// CreateControls run, then the controls' open events in creation order, then the window's open
// event, and the window is shown when designed visible. Closing the window ends the object
// (it deletes itself from the event loop); hiding it keeps it.
class Window : public QObject
{
    Q_OBJECT
  public:
    Window();
    ~Window() override;

    // Every window object that exists, in creation order.
    static std::vector<Window *> liveWindows();
    template <class T> static T *live()
    {
        for (Window *window : liveWindows()) {
            if (auto *found = dynamic_cast<T *>(window)) {
                return found;
            }
        }
        return nullptr;
    }

    QMainWindow *qtWindow() const;
    QWidget *contentWidget() const;

    // Designed properties.
    QString Title() const;
    void setTitle(const QString &title);
    int Width() const;
    int Height() const;
    void setWidth(int width);
    void setHeight(int height);
    // The size before any control exists is the designed size that edge locks count from.
    void setSize(int width, int height);
    void setMinimumSize(int width, int height);
    void setMaximumSize(int width, int height);
    QSize minimumSize() const;
    void setResizable(bool on);
    void setFullScreen(bool on);
    bool Visible() const;
    void setVisible(bool on);
    void setCentredOnScreen(bool on) { m_centred = on; }
    // True once the user (or code) has closed the window; the object ends soon after.
    bool closing() const { return m_closing; }

    // The menu bar shown in this window.
    MenuBar *menuBar() const { return m_menuBar; }
    void setMenuBar(MenuBar *bar);

    // Controls by name.
    void AddControl(Control *control); // takes ownership
    Control *FindControl(const QString &name) const;
    template <class T> T *control(const QString &name) const { return qobject_cast<T *>(FindControl(name)); }
    const std::vector<QPointer<Control>> &controls() const { return m_controls; }

    void Show();
    void Hide();
    void Close();
    // Redraws the whole window, at once or at the next chance.
    void Refresh(bool immediately = true);
    // Does the drawing that is pending now.
    void UpdateNow();

    // Moves every control to where its edge locks put it for the current content size.
    void relayout();

  protected:
    void build();

    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void Event_Open() {}
    virtual void Event_Activate() {}
    virtual void Event_Resized() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::unique_ptr<QMainWindow> m_window;
    QPointer<QWidget> m_content;
    MenuBar *m_menuBar = nullptr;
    QSize m_designedSize;
    std::vector<QPointer<Control>> m_controls;
    QHash<QString, QPointer<Control>> m_byName;
    bool m_built = false;
    bool m_visibleWhenBuilt = true;
    bool m_centred = true;
    bool m_placed = false;
    bool m_closing = false;
};
