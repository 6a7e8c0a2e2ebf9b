// The three ways photos come into the list: the open panel, a folder walk and a drop.
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "photolist/adding/Endings.h"
#include "photolist/adding/Watching.h"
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

#include <QStandardPaths>

#include <optional>
#include <set>
#include <vector>

namespace {

FolderItem picturesFolder()
{
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

// The folders that the walk under way has entered, by device and inode. A walk goes into each
// folder once, however many links lead to it: a link back onto the current path would otherwise
// go round for ever, and link graphs with many ways round (as /sys has) would take for ever too.
struct WalkRecord
{
    std::set<FolderItem::Identity> entered;
    int depth = 0;
};

WalkRecord &walkRecord()
{
    static WalkRecord record;
    return record;
}

// One level of a walk; leaving the outermost one forgets what it entered, so that the next walk
// (the same folder added again, or another dropped folder) starts afresh.
class WalkLevel
{
public:
    WalkLevel() { ++walkRecord().depth; }
    ~WalkLevel()
    {
        if (--walkRecord().depth == 0) {
            walkRecord().entered.clear();
        }
    }
    WalkLevel(const WalkLevel &) = delete;
    WalkLevel &operator=(const WalkLevel &) = delete;
};

void addRow(ListBox *list, const QString &name, const QString &path)
{
    list->AddRow({QString(), name, path, QString(), QString(), QString()});
}

using photolist::pause;

// A refresh point: the count is painted there and then, since the pause that follows handles no
// events and the label would otherwise show its new text only when the adder has ended.
void showCount(Window1 *window)
{
    Label *count = window->numberofphotos();
    count->setText(window->dorowcount());
    count->repaintNow();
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
            showCount(this);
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
    const std::optional<FolderItem::Identity> identity = folder.identity();
    if (!identity) {
        return;
    }
    WalkLevel level;
    if (!walkRecord().entered.insert(*identity).second) {
        return;
    }
    photolist::folderEntered(folder);

    ListBox *list = PhotoList();
    const bool heic = photolist::heicOnThisSystem();
    int count = 0;
    for (const FolderItem &item : folder.items()) {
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
            showCount(this);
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
            showCount(this);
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
