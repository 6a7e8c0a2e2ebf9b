#include "app/App.h"
#include "app/updatecheck.h"

#include "platform/framework/Errors.h"
#include "platform/framework/Resources.h"

#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"

QString App::getplistinfo(const QString &key)
{
    // The bundle's Contents folder, two levels above the program (Contents/MacOS/orvane), is
    // also the resources folder's parent; finding it through that lets tests bring their own.
    FolderItem contents;
    try {
        contents = resources::resourcesFolder().parent();
    } catch (const IOException &) {
        return updatecheck::kNotFound;
    }
    return updatecheck::readplistvalue(contents.child(QStringLiteral("Info.plist")).nativePath(), key);
}

bool App::messagedlg(const QString &text)
{
    MessageDialog dialog;
    dialog.IconKind = MessageDialog::Icon::Question;
    dialog.Message = text.trimmed();
    dialog.ActionButton.Caption = QStringLiteral("Yes");
    dialog.CancelButton.Caption = QStringLiteral("No");
    dialog.CancelButton.Visible = true;
    return dialog.ShowModal() == &dialog.ActionButton;
}

void App::CheckforUpdates(bool showmessages)
{
    const QString local = updatecheck::cutversion(getplistinfo(pappversion));
    // Any failure to get a clean reply counts as "cannot be reached": a time-out, a transport
    // error, a status other than success, an oversized or undecodable body, or a body that is no
    // version (a network's login page answers 200 too).
    const QString text = updatecheck::fetchversiontext(updatecheck::versionfileurl());
    if (text.isEmpty()) {
        if (showmessages) {
            MessageBox(
                QStringLiteral("Our Update Server cannot be reached at the moment. Please try again later"));
        }
        return;
    }
    if (updatecheck::isnewer(text, local)) {
        if (messagedlg(QStringLiteral("There is an Updated Version ") + text +
                       QStringLiteral(" available. Do You Want to Download It Now ?"))) {
            ShowURL(updatecheck::installerurl());
        }
        return;
    }
    if (showmessages) {
        MessageBox(QStringLiteral("You are currently up to date"));
    }
}
