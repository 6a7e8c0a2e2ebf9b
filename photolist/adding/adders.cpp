// The three ways photos come into the list: the open panel, a folder walk and a drop.
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "photolist/adding/Endings.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/framework/Application.h"
#include "platform/framework/DragItem.h"
#include "platform/framework/FileTypes.h"
#include "platform/framework/WindowGuard.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/launchservices/LaunchServices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

FolderItem picturesFolder()
{
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

void pause(double seconds)
{
    Application::SleepCurrentThread(int(seconds * 1000));
}

// The folders being walked on the current path, by their resolved path, so that a link back to
// one of them ends there instead of walking for ever.
std::vector<QString> &foldersOnThePath()
{
    static std::vector<QString> folders;
    return folders;
}

class WalkingInto
{
public:
    explicit WalkingInto(const QString &canonical) { foldersOnThePath().push_back(canonical); }
    ~WalkingInto() { foldersOnThePath().pop_back(); }
    WalkingInto(const WalkingInto &) = delete;
    WalkingInto &operator=(const WalkingInto &) = delete;
};

bool beingWalked(const QString &canonical)
{
    const auto &folders = foldersOnThePath();
    return std::find(folders.begin(), folders.end(), canonical) != folders.end();
}

// The items of a folder in name order (what a desktop lists), hidden ones included.
QStringList itemsOf(const FolderItem &folder)
{
    QDir dir(folder.nativePath());
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names) {
        paths << dir.filePath(name);
    }
    return paths;
}

void addRow(ListBox *list, const QString &name, const QString &path)
{
    list->AddRow({QString(), name, path, QString(), QString(), QString()});
}

} // namespace

void Window1::loadfiles()
{
    OpenPanel panel;
    panel.prompt = QStringLiteral("Add Photos to List");
    panel.canChooseDirectories = false;
    panel.allowsMultipleSelection = true;
    panel.directory = (thefolder ? thefolder : picturesFolder()).nativePath();

    const bool heic = photolist::heicOnThisSystem();
    const std::vector<std::shared_ptr<FileType>> types = {
        FileTypes1::Jpeg(),      FileTypes1::ImagePng(),  heic ? FileTypes1::HEIC() : nullptr,
        FileTypes1::ImageXTiff(), FileTypes1::ImageXCr2(), FileTypes1::ImageXCr3(),
        FileTypes1::ImageNEF(),  FileTypes1::ImageORF(),  FileTypes1::ImageSony(),
        FileTypes1::ImagePEF(),  FileTypes1::Image3fr(),  FileTypes1::ImageMEF(),
        FileTypes1::ImageRAF(),  FileTypes1::ImageRW2(),  FileTypes1::ImageDNG(),
        FileTypes1::ImageSRW(),  FileTypes1::ImageMRW(),  FileTypes1::ImageNRW()};
    for (const auto &type : types) {
        if (type) {
            panel.addFileType(type->Name, type->Extensions, type->UTI);
        }
    }

    // The modal panel runs the event loop; a window closed meanwhile has nothing to add to.
    const WindowGuard window(this);
    panel.runModal();
    if (!window.stillOpen()) {
        return;
    }
    pause(0.1);

    ListBox *list = PhotoList();
    int count = 0;
    for (const QString &chosen : panel.chosenPaths) {
        const FolderItem file(chosen);
        const QString name = file.name();
        thefolder = file.parent();
        const QString path = file.nativePath();
        count += 1;
        if (!photolist::isAcceptedName(name, true)) {
            continue;
        }
        addRow(list, name, path);
        if (count % 10 == 0) {
            numberofphotos()->setText(dorowcount());
            pause(0.08);
        }
    }
    numberofphotos()->setText(dorowcount());
}

void Window1::Loadfolders()
{
    // Both dialogs run the event loop; a window closed meanwhile has nothing to add to.
    const WindowGuard window(this);
    FolderDialog dialog;
    dialog.InitialFolder = thefolder ? thefolder : picturesFolder();
    const FolderItem chosen = dialog.ShowModal();
    if (!window.stillOpen()) {
        return;
    }
    folderselect = chosen;
    if (!folderselect) {
        numberofphotos()->setText(dorowcount());
        return;
    }

    MessageDialog question;
    question.Title = QStringLiteral("Load All Sub Folders");
    question.Message = QStringLiteral("Do You Want to Load All Images in All Sub Folders?");
    question.Explanation = QStringLiteral("By selecting 'Yes', All Images from the Sub Folders would be included in "
                                          "the list.");
    question.ActionButton.Caption = QStringLiteral("Yes");
    question.ActionButton.Visible = true;
    question.AlternateActionButton.Caption = QStringLiteral("No");
    question.AlternateActionButton.Visible = true;
    question.CancelButton.Visible = false;
    const MessageDialogButton *pressed = question.ShowModal();
    if (!window.stillOpen()) {
        return;
    }
    const bool recursive = pressed == &question.ActionButton;
    pause(0.1);

    stuffinside = folderselect;
    thefolder = folderselect;
    loadrecursive(stuffinside, recursive);
    numberofphotos()->setText(dorowcount());
}

void Window1::loadrecursive(const FolderItem &folder, bool recursive)
{
    const QString canonical = QFileInfo(folder.nativePath()).canonicalFilePath();
    if (canonical.isEmpty() || beingWalked(canonical)) {
        return;
    }
    WalkingInto walking(canonical);

    ListBox *list = PhotoList();
    const bool heic = photolist::heicOnThisSystem();
    int count = 0;
    for (const QString &entry : itemsOf(folder)) {
        const FolderItem item(entry);
        if (LaunchServices::isBundle(item) || LaunchServices::isApplication(item)) {
            continue;
        }
        count += 1;
        const QString name = item.name();
        const QString path = item.nativePath();
        if (item.isFolder()) {
            if (recursive) {
                loadrecursive(item, true);
            }
            continue;
        }
        if (!photolist::isAcceptedName(name, heic)) {
            continue;
        }
        addRow(list, name, path);
        if (count % 100 == 0) {
            numberofphotos()->setText(dorowcount());
            pause(0.1);
        }
    }
}

void Window1::PhotoList_DropObject(ListBox *list, DragItem &obj, int)
{
    const bool heic = photolist::heicOnThisSystem();
    int count = 0;
    do {
        if (!obj.FolderItemAvailable()) {
            break;
        }
        count += 1;
        if (count % 100 == 0) {
            numberofphotos()->setText(dorowcount());
            pause(0.08);
        }
        const FolderItem item = obj.FolderItem();
        if (item.isFolder()) {
            loadrecursive(item, true);
        } else {
            const QString path = item.nativePath();
            const QString name = item.name();
            if (photolist::isAcceptedName(name, heic)) {
                addRow(list, name, path);
            }
        }
    } while (obj.NextItem());
    numberofphotos()->setText(dorowcount());
}
