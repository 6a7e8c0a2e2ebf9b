#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

class QGroupBox;

// A frame that groups controls; disabling or hiding it does the same to what stands in it.
// A transparent group box draws nothing of its own.
class GroupBox : public Control
{
    Q_OBJECT
  public:
    explicit GroupBox(const QString &name, QObject *parent = nullptr);
    ~GroupBox() override;

    QWidget *widget() const override;

    QString Caption() const;
    void setCaption(const QString &caption);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);

  private:
    ControlView<QGroupBox> m_box;
    bool m_transparent = false;
};
