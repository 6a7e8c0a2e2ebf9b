/*
 * Offers text and pictures for copying, saving to a folder and e-mailing. A picker's show call
 * goes to the installed SharingPickerService: the Qt one builds a popup menu whose entries run
 * SharingActions::perform with their service id, while the scripted one performs a preset id at
 * once. Items are told apart by their QVariant type, and those that are neither text nor picture
 * are passed over. Choosing a folder, launching a program and reporting an error are replaceable
 * functions. Saving and e-mailing hand back an error text, which perform reports.
 */
#include "platform/appkit/SharingPicker.h"

#include "platform/framework/services/Clipboard.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace
{

std::unique_ptr<SharingPickerService> &current()
{
    static std::unique_ptr<SharingPickerService> service;
    return service;
}

bool isText(const QVariant &item)
{
    return item.typeId() == QMetaType::QString;
}

QImage pictureOf(const QVariant &item)
{
    if (item.typeId() == QMetaType::QImage) {
        return item.value<QImage>();
    }
    if (item.typeId() == QMetaType::QPixmap) {
        return item.value<QPixmap>().toImage();
    }
    return {};
}

QString joinedText(const std::vector<QVariant> &items)
{
    QStringList texts;
    for (const QVariant &item : items) {
        if (isText(item)) {
            texts << item.toString();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

std::vector<QImage> picturesOf(const std::vector<QVariant> &items)
{
    std::vector<QImage> pictures;
    for (const QVariant &item : items) {
        const QImage picture = pictureOf(item);
        if (!picture.isNull()) {
            pictures.push_back(picture);
        }
    }
    return pictures;
}

// "Shared Picture 1.png", or "Shared Picture 1 (2).png" when that name is taken.
QString freeName(const QDir &folder, const QString &base, const QString &suffix)
{
    QString name = base + suffix;
    // Counting starts at 2 because the bare name is the first. With "Shared Text.txt" and "Shared
    // Text (2).txt" present, the result is "Shared Text (3).txt".
    for (int n = 2; folder.exists(name); ++n) {
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    }
    return folder.filePath(name);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The steps stop at the first failure, and QSaveFile puts the file in place only on commit, so
    // a failed write leaves no partial file under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("“%1” could not be written: %2")
                     .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return true;
}

bool writePicture(const QString &path, const QImage &picture, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("“%1” could not be written: %2")
                     .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return true;
}

// A modal window that opens closes any popup, and the caller may show a message box right after
// the picker; so the popup waits until no modal window is open, then appears.
void popUpWhenNoModalIsOpen(QMenu *menu, QWidget *view, QPoint local)
{
    const QPointer<QWidget> viewGuard = view;
    // Even a delay of 0 defers the popup to the event loop, so a message box opened right after
    // the picker comes first. The check in the handler then finds it and tries again every 50 ms
    // until it has closed.
    const int delay = QApplication::activeModalWidget() ? 50 : 0;
    // The menu is the timer's context object, so deleting it, for instance together with its
    // parent view, cancels the pending popup.
    QTimer::singleShot(delay, menu, [menu, viewGuard, local] {
        if (QApplication::activeModalWidget()) {
            popUpWhenNoModalIsOpen(menu, viewGuard, local);
            return;
        }
        menu->popup(viewGuard ? viewGuard->mapToGlobal(local) : local);
    });
}

} // namespace

SharingActions::SharingActions()
{
    // perform reads an empty path as a cancel, so a replacement must return one when no folder is
    // chosen.
    chooseFolder = [](QWidget *) {
        FolderDialog dialog;
        dialog.Title = QStringLiteral("Save to Folder");
        dialog.PromptText = QStringLiteral("Choose the folder to save the text and pictures into.");
        return dialog.ShowModal().nativePath();
    };
    // Started detached, so the program can outlive this application; true means only that it
    // started.
    launch = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    reportError = [](QWidget *, const QString &message) { MessageBox(message); };
}

namespace
{

QString &chosenMailProgram()
{
    static QString program;
    return program;
}

} // namespace

// A program set here wins over the environment variable, and xdg-email serves when the variable is
// unset. Setting an empty program clears the choice.
QString SharingActions::mailProgram()
{
    if (!chosenMailProgram().isEmpty()) {
        return chosenMailProgram();
    }
    return qEnvironmentVariable("ORVANE_MAIL_PROGRAM", QStringLiteral("xdg-email"));
}

void SharingActions::setMailProgram(const QString &program)
{
    chosenMailProgram() = program;
}

// Copying and saving need no other program. Email appears only while its program can be found, so
// the list may differ between calls.
std::vector<SharingService> SharingActions::servicesFor(const std::vector<QVariant> &items)
{
    std::vector<SharingService> services;
    if (items.empty()) {
        return services;
    }
    services.push_back({QStringLiteral("copy"), QStringLiteral("Copy")});
    services.push_back({QStringLiteral("save"), QStringLiteral("Save to Folder…")});
    if (!QStandardPaths::findExecutable(mailProgram()).isEmpty()) {
        services.push_back({QStringLiteral("email"), QStringLiteral("Email")});
    }
    return services;
}

// Returns true only when the action succeeded. An unknown id or a cancelled folder choice gives
// false without a message, because the error text stays empty.
bool SharingActions::perform(const QString &serviceId, const std::vector<QVariant> &items,
                             QWidget *parent) const
{
    QString error;
    bool ok = false;
    if (serviceId == QLatin1String("copy")) {
        ok = copyToClipboard(items);
    } else if (serviceId == QLatin1String("save")) {
        const QString folder = chooseFolder(parent);
        if (folder.isEmpty()) {
            return false;
        }
        // Both tests are needed: when a later item fails, saveToFolder returns the earlier paths
        // and also sets the error. Nothing but empty texts gives no paths and no error, hence
        // false without a message.
        ok = !saveToFolder(items, folder, &error).isEmpty() && error.isEmpty();
    } else if (serviceId == QLatin1String("email")) {
        ok = email(items, &error);
    }
    if (!ok && !error.isEmpty()) {
        reportError(parent, error);
    }
    return ok;
}

bool SharingActions::copyToClipboard(const std::vector<QVariant> &items) const
{
    const std::vector<QImage> pictures = picturesOf(items);
    // Only one image is passed on, so pictures after the first are dropped, whereas the texts are
    // all joined.
    Clipboard::instance().setContents(joinedText(items), pictures.empty() ? QImage() : pictures.front());
    return true;
}

// Writes one file per usable item and returns the paths in item order. The first failed write ends
// the run, but files already written stay and are returned, so the caller must look at the error
// as well.
QStringList SharingActions::saveToFolder(const std::vector<QVariant> &items, const QString &folderPath,
                                         QString *error) const
{
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    error->clear();
    QStringList written;
    const QDir folder(folderPath);
    if (!QFileInfo(folderPath).isDir()) {
        *error = QStringLiteral("The folder “%1” does not exist.").arg(folderPath);
        return written;
    }
    int pictureNumber = 0;
    for (const QVariant &item : items) {
        QString path;
        bool ok = false;
        if (isText(item)) {
            // An empty text has nothing worth a file.
            if (item.toString().isEmpty()) {
                continue;
            }
            path = freeName(folder, QStringLiteral("Shared Text"), QStringLiteral(".txt"));
            ok = writeFile(path, item.toString().toUtf8(), error);
        } else if (const QImage picture = pictureOf(item); !picture.isNull()) {
            path = freeName(folder, QStringLiteral("Shared Picture %1").arg(++pictureNumber),
                            QStringLiteral(".png"));
            ok = writePicture(path, picture, error);
        } else {
            continue;
        }
        if (!ok) {
            return written;
        }
        written << path;
    }
    return written;
}

// Passes the joined text and each picture, saved as PNG, to the mail program. True means that the
// program was started, not that a message was sent.
bool SharingActions::email(const std::vector<QVariant> &items, QString *error) const
{
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    QStringList arguments;
    const QString body = joinedText(items);
    if (!body.isEmpty()) {
        arguments << QStringLiteral("--body") << body;
    }
    const std::vector<QImage> pictures = picturesOf(items);
    if (!pictures.empty()) {
        // The mail program reads the attachments after this returns, so their folder must stay.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvane-share-XXXXXX"));
        if (!folder.isValid()) {
            *error = QStringLiteral("The pictures could not be prepared for the message.");
            return false;
        }
        folder.setAutoRemove(false);
        int n = 0;
        for (const QImage &picture : pictures) {
            // Each message has its own new folder, so the numbers can restart at 1 without a
            // clash.
            const QString path = folder.filePath(QStringLiteral("Shared Picture %1.png").arg(++n));
            if (!writePicture(path, picture, error)) {
                return false;
            }
            arguments << QStringLiteral("--attach") << path;
        }
    }
    if (!launch(mailProgram(), arguments)) {
        *error = QStringLiteral("The mail program (%1) could not be started.").arg(mailProgram());
        return false;
    }
    return true;
}

void NSSharingServicePicker::showRelativeToRect(const QRect &rect, QWidget *view, int preferredEdge)
{
    SharingPickerService::instance().show(*this, rect, view, preferredEdge);
}

SharingPickerService &SharingPickerService::instance()
{
    if (!current()) {
        current() = std::make_unique<QtSharingPickerService>();
    }
    return *current();
}

void SharingPickerService::setInstance(std::unique_ptr<SharingPickerService> service)
{
    current() = std::move(service);
}

// Places a popup against one edge of rect, in rect's own coordinates. For a rect at (10, 20) of
// 100 by 30 and a popup of 80 by 60, the left edge gives (-70, 20), the top (10, -40), the right
// (110, 20) and the bottom (10, 50). An unlisted edge value counts as the bottom.
QPoint SharingPickerService::popupPosition(const QRect &rect, const QSize &size, int preferredEdge)
{
    // Views here have their origin at the top-left, so the maximum-Y edge is the bottom one.
    switch (preferredEdge) {
    case NSSharingServicePicker::NSMinXEdge:
        return {rect.left() - size.width(), rect.top()};
    case NSSharingServicePicker::NSMinYEdge:
        return {rect.left(), rect.top() - size.height()};
    case NSSharingServicePicker::NSMaxXEdge:
        // QRect::right() is the last column inside the rect, so 1 is added to start just outside;
        // bottom() below works alike.
        return {rect.right() + 1, rect.top()};
    default:
        return {rect.left(), rect.bottom() + 1};
    }
}

void QtSharingPickerService::show(const NSSharingServicePicker &picker, const QRect &rect, QWidget *view,
                                  int preferredEdge)
{
    const std::vector<SharingService> services = picker.services();
    if (services.empty()) {
        return;
    }
    auto *menu = new QMenu(view);
    // show returns before the user chooses, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu keeps its own copy of the items, so they outlive whatever list the caller keeps.
    const std::vector<QVariant> items = picker.items();
    // Each entry's handler gets its own copy, so replacing the service or its actions does not
    // affect an open menu.
    const SharingActions acts = actions;
    const QPointer<QWidget> parent = view;
    for (const SharingService &service : services) {
        QIcon icon;
        if (service.id == QLatin1String("copy")) {
            icon = QIcon::fromTheme(QStringLiteral("edit-copy"));
        } else if (service.id == QLatin1String("save")) {
            icon = QIcon::fromTheme(QStringLiteral("document-save"));
        } else {
            icon = QIcon::fromTheme(QStringLiteral("mail-message-new"));
        }
        QAction *action = menu->addAction(icon, service.title);
        const QString id = service.id;
        QObject::connect(action, &QAction::triggered, menu,
                         [acts, items, id, parent] { acts.perform(id, items, parent.data()); });
    }
    // Measured after the entries are added, since the left and top placements depend on the
    // finished menu's size.
    const QPoint local = popupPosition(rect, menu->sizeHint(), preferredEdge);
    popUpWhenNoModalIsOpen(menu, view, local);
}

void ScriptedSharingPickerService::show(const NSSharingServicePicker &picker, const QRect &rect,
                                        QWidget *view, int preferredEdge)
{
    // Recorded even when choose is empty, which acts like dismissing the menu. Otherwise the
    // action runs before show returns, without a check that the picker offers that id.
    shown.push_back({picker.items(), picker.services(), rect, view, preferredEdge});
    if (!choose.isEmpty()) {
        actions.perform(choose, picker.items(), view);
    }
}
