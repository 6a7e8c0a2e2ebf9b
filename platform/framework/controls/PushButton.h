#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <QFont>

class QPushButton;

// A push button with a bold caption; Action is raised when it is clicked.
class PushButton : public Control
{
    Q_OBJECT
  public:
    explicit PushButton(const QString &name, QObject *parent = nullptr);
    ~PushButton() override;

    QWidget *widget() const override;
    QPushButton *button() const;

    QString Caption() const;
    void setCaption(const QString &caption);
    bool Bold() const;
    void setBold(bool on);
    void setFont(const QFont &font);
    QFont font() const;

    // Clicks the button as the user would.
    void Push();

    std::function<void()> Action;

  private:
    ControlView<QPushButton> m_button;
};
