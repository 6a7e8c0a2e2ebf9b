#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// One way of sharing the picker's items.
struct SharingService {
    QString id;    // "copy", "save" or "email"
    QString title; // as the popup shows it
};

// What the services do with the items. Each item is a text (QString) or a picture (QImage or
// QPixmap); anything else is passed over. The hooks are the ways out of the process, so tests can
// answer them; by default they are the desktop's.
class SharingActions
{
  public:
    // The folder the user picks for saving (the folder dialog); empty when cancelled.
    std::function<QString(QWidget *parent)> chooseFolder;
    // Starts a program with its arguments, without a shell; false when it could not start.
    std::function<bool(const QString &program, const QStringList &arguments)> launch;
    // Tells the user why a service failed (a message box).
    std::function<void(QWidget *parent, const QString &message)> reportError;

    SharingActions();

    // The services offered for these items, in the popup's order.
    static std::vector<SharingService> servicesFor(const std::vector<QVariant> &items);

    // Runs one service on the items; false when it failed or was cancelled.
    bool perform(const QString &serviceId, const std::vector<QVariant> &items, QWidget *parent) const;

    // Puts the texts (joined by line ends) and the first picture on the clipboard.
    bool copyToClipboard(const std::vector<QVariant> &items) const;
    // Writes the texts as "Shared Text.txt" and the pictures as "Shared Picture N.png" into the
    // folder, never replacing a file that is there. Returns the paths written, in item order.
    QStringList saveToFolder(const std::vector<QVariant> &items, const QString &folder, QString *error) const;
    // A new message in the desktop's mail program with the texts as its body and the pictures
    // attached (written to a folder of their own first, where they stay for the mail program).
    bool email(const std::vector<QVariant> &items, QString *error) const;

    // The mail program: the one set with setMailProgram(), else ORVANE_MAIL_PROGRAM, by default
    // "xdg-email".
    static QString mailProgram();
    // Puts a mail program in place of the environment's and the default (tests); empty goes back
    // to them. Set here and not through the environment, which library threads read at any time.
    static void setMailProgram(const QString &program);
};

// The popup offering SharingActions' services for a list of items, shown beside a rectangle of a
// view. Showing goes through SharingPickerService, so tests never wait on the popup.
class NSSharingServicePicker
{
  public:
    // AppKit's edge numbers: the side of the rectangle the popup prefers.
    static constexpr int NSMinXEdge = 0;
    static constexpr int NSMinYEdge = 1;
    static constexpr int NSMaxXEdge = 2;
    static constexpr int NSMaxYEdge = 3;

    explicit NSSharingServicePicker(std::vector<QVariant> items) : m_items(std::move(items)) {}

    const std::vector<QVariant> &items() const { return m_items; }
    std::vector<SharingService> services() const { return SharingActions::servicesFor(m_items); }

    // Shows the popup at the rectangle, in the view's coordinates, and returns at once.
    void showRelativeToRect(const QRect &rect, QWidget *view, int preferredEdge);

  private:
    std::vector<QVariant> m_items;
};

class SharingPickerService
{
  public:
    virtual ~SharingPickerService() = default;
    virtual void show(const NSSharingServicePicker &picker, const QRect &rect, QWidget *view,
                      int preferredEdge) = 0;

    static SharingPickerService &instance();
    // Replaces the service (tests); nullptr restores the popup menu.
    static void setInstance(std::unique_ptr<SharingPickerService> service);

    // Where the popup's top-left corner goes, in the view's coordinates, for a popup of that size.
    static QPoint popupPosition(const QRect &rect, const QSize &popupSize, int preferredEdge);
};

// The desktop's popup: a menu of the services, non-blocking.
class QtSharingPickerService : public SharingPickerService
{
  public:
    SharingActions actions;
    void show(const NSSharingServicePicker &picker, const QRect &rect, QWidget *view,
              int preferredEdge) override;
};

// A stand-in that records each popup and, when told to, chooses a service at once.
class ScriptedSharingPickerService : public SharingPickerService
{
  public:
    struct Shown {
        std::vector<QVariant> items;
        std::vector<SharingService> services;
        QRect rect;
        QWidget *view = nullptr;
        int preferredEdge = -1;
    };

    std::vector<Shown> shown;
    QString choose; // a service id to run on show; empty to dismiss
    SharingActions actions;
    void show(const NSSharingServicePicker &picker, const QRect &rect, QWidget *view,
              int preferredEdge) override;
};
