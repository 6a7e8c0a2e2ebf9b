/*
 * Runs a panel through whichever service is installed and keeps the answer in the panel. The Qt
 * dialog service is created on first use and derives its name filters and file mode from the
 * panel, while the scripted one records the panel and takes the next prepared answer. An empty
 * path list stands for cancelling throughout.
 */
#include "platform/appkit/OpenPanel.h"

#include <QFileDialog>

namespace {

std::unique_ptr<OpenPanelService> &current()
{
    static std::unique_ptr<OpenPanelService> service;
    return service;
}

// Turns ".jpg; jpeg;" into "*.jpg *.jpeg": surrounding blanks, one leading dot and empty entries
// are dropped.
QString patternsOf(const QString &extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString e = ext.trimmed();
        if (e.startsWith(QLatin1Char('.'))) {
            e.remove(0, 1);
        }
        if (!e.isEmpty()) {
            patterns << QStringLiteral("*.") + e;
        }
    }
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QStringList OpenPanel::nameFilters() const
{
    QStringList filters;
    QStringList all;
    for (const FileType &type : fileTypes) {
        const QString patterns = patternsOf(type.extensions);
        // A type without a usable extension gets no filter and adds nothing to the combined one.
        if (!patterns.isEmpty()) {
            all << patterns;
            filters << QStringLiteral("%1 (%2)").arg(type.name, patterns);
        }
    }
    if (!all.isEmpty()) {
        filters.prepend(QStringLiteral("All Photos (%1)").arg(all.join(QLatin1Char(' '))));
    }
    return filters;
}

bool OpenPanel::runModal()
{
    chosenPaths = OpenPanelService::instance().run(*this);
    return !chosenPaths.isEmpty();
}

// The returned reference is valid until setInstance replaces the service, which destroys the old
// one.
OpenPanelService &OpenPanelService::instance()
{
    if (!current()) {
        current() = std::make_unique<QtOpenPanelService>();
    }
    return *current();
}

void OpenPanelService::setInstance(std::unique_ptr<OpenPanelService> service)
{
    current() = std::move(service);
}

QStringList QtOpenPanelService::run(const OpenPanel &panel)
{
    QFileDialog dialog(nullptr, panel.prompt, panel.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Choosing directories takes precedence; allowsMultipleSelection is then ignored.
    if (panel.canChooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!panel.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    }
    const QStringList filters = panel.nameFilters();
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

QStringList ScriptedOpenPanelService::run(const OpenPanel &panel)
{
    // Copied before runModal assigns chosenPaths, so the recorded panel still holds the paths from
    // before this run.
    shown.push_back(panel);
    if (answers.empty()) {
        return {};
    }
    QStringList answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
