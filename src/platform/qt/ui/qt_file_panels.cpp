/*
 * Shows open and save panels as Qt's widget file dialog without blocking the caller. Both kinds of
 * panel go through the same steps: prepare sets the common options, the mode, filters and start
 * folder follow, finishWhenDone hooks up the result, and the dialog is opened. The dialog deletes
 * itself once closed, so the handle given back only watches it. A folder stored in the settings
 * under the panel's identifier links one panel to the next.
 */
#include "platform/qt/ui/qt_file_panels.h"

#include "platform/qt/qt_screens.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace zelmar::platform::qt {

namespace {

// An identifier "import" gives "FilePanels/import/directory"; a slash inside the identifier would
// nest a further settings group.
QString settingsKey(const std::string& identifier) {
    return "FilePanels/" + QString::fromStdString(identifier) + "/directory";
}

// The folder the options name, else the one the panel was last left in (while it still is one), else
// the user's home: never the process's working folder, which is no place of the user's.
QString startDirectory(const FileSystem& files, const QtFilePanels::SettingsFactory& settings,
                       const std::optional<Url>& directoryURL, const std::string& identifier,
                       const std::filesystem::path& home) {
    // A URL that is not a file URL is passed over and the remembered folder is tried next. A file
    // URL is taken as it is, with no check that the folder exists.
    if (directoryURL && directoryURL->isFileURL()) {
        return QString::fromStdString(directoryURL->path());
    }
    if (!identifier.empty()) {
        const QString remembered = settings()->value(settingsKey(identifier)).toString();
        // A missing key reads as an empty string, and a folder deleted since then fails isFolder;
        // both end at the home folder.
        if (!remembered.isEmpty() && isFolder(files, remembered.toStdString())) {
            return remembered;
        }
    }
    return QString::fromStdString(home.string());
}

// Qt's own dialog chooses one folder at a time; its views take more once told so.
void allowSeveralFolders(QFileDialog& dialog) {
    // The views are found by the object names they have in Qt's widget dialog, so this depends on
    // DontUseNativeDialog having been set before.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == "listView" || view->objectName() == "treeView") {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
}

// Runs before any other setting, so that the widget dialog is the one being configured. The dialog
// has no parent, and WA_DeleteOnClose is what frees it. With an empty title the message becomes
// the window title.
void prepare(QFileDialog& dialog, const std::string& title, const std::string& prompt, const std::string& message) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setWindowTitle(QString::fromStdString(title.empty() ? message : title));
    if (!prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    }
}

// Ends the panel once: remembers the folder, then runs the completion at a later turn.
void finishWhenDone(QFileDialog& dialog, std::shared_ptr<const FileSystem> files,
                    QtFilePanels::SettingsFactory settings, std::string identifier, FilePanelCompletion completion) {
    // The lambda may use the dialog by reference because finished is emitted while the dialog
    // still exists. What must outlast it, the file system, settings factory and identifier, is
    // held by the lambda itself.
    QObject::connect(&dialog, &QFileDialog::finished, qApp,
                     [&dialog, files = std::move(files), settings = std::move(settings),
                      identifier = std::move(identifier), completion = std::move(completion)](int result) mutable {
                         // Empty once the completion has been handed on, which keeps it to a
                         // single run. If the caller gave none, the folder is not remembered
                         // either.
                         if (!completion) {
                             return;
                         }
                         FilePanelResult answer;
                         if (result == QDialog::Accepted) {
                             answer.response = kModalResponseOK;
                             for (const QString& path : dialog.selectedFiles()) {
                                 answer.urls.push_back(Url::fileURL(
                                     path.toStdString(), directoryHint(isFolder(*files, path.toStdString()))));
                             }
                         }
                         // A cancelled panel stores its folder too, since this does not look at
                         // the result.
                         if (!identifier.empty()) {
                             settings()->setValue(settingsKey(identifier), dialog.directory().absolutePath());
                         }
                         // The answer is complete before the timer is set, so the later call no
                         // longer needs the dialog. With qApp as context, the call is dropped if
                         // the application object goes first.
                         QTimer::singleShot(0, qApp,
                                            [completion = std::exchange(completion, {}),
                                             answer = std::move(answer)]() mutable { completion(std::move(answer)); });
                     });
}

} // namespace

// All patterns go into one filter entry, so the dialog offers a single choice and not one per
// type. If no type yields an extension the list is empty, and the callers then set no filter.
QStringList nameFiltersForContentTypes(const std::vector<std::string>& types) {
    QStringList patterns;
    for (const std::string& type : types) {
        const std::optional<std::string_view> extension = contentTypeExtension(type);
        if (extension && !extension->empty()) {
            patterns.push_back("*." + QString::fromUtf8(extension->data(), static_cast<qsizetype>(extension->size())));
        }
    }
    if (patterns.isEmpty()) {
        return {};
    }
    return {"Allowed files (" + patterns.join(' ') + ")"};
}

QtFilePanels::QtFilePanels(std::filesystem::path home, std::shared_ptr<const FileSystem> files,
                           SettingsFactory settings)
    : home_(std::move(home)), files_(std::move(files)), settings_(std::move(settings)) {
    if (!settings_) {
        // The default settings object is made at each use, so it follows the application and
        // organization names in force at that moment.
        settings_ = [] { return std::make_unique<QSettings>(); };
    }
}

QtFilePanel::QtFilePanel(QFileDialog* dialog) : dialog_(dialog) {}

// Rejecting emits finished, so the completion still runs, with no URLs. On a closed panel this
// does nothing.
void QtFilePanel::cancel() {
    if (isOpen()) {
        dialog_->reject();
    }
}

// Two things end the open state: the dialog is hidden at closing, and the pointer turns null when
// Qt deletes it a little later.
bool QtFilePanel::isOpen() const {
    return dialog_ && dialog_->isVisible();
}

QFileDialog* QtFilePanel::dialog() const {
    return isOpen() ? dialog_.data() : nullptr;
}

Expected<std::shared_ptr<FilePanel>, Error> QtFilePanels::beginOpenPanel(OpenPanelOptions options,
                                                                         FilePanelCompletion completion) {
    auto* dialog = new QFileDialog(nullptr);
    prepare(*dialog, options.title, options.prompt, options.message);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only "folders and no files" selects folder mode; options that allow neither fall into the
    // file branch.
    if (options.canChooseDirectories && !options.canChooseFiles) {
        dialog->setFileMode(QFileDialog::Directory);
        if (options.allowsMultipleSelection) {
            // Has to follow setFileMode, which sets the views' selection mode itself and would
            // undo this.
            allowSeveralFolders(*dialog);
        }
    } else {
        dialog->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (const QStringList filters = nameFiltersForContentTypes(options.allowedContentTypes); !filters.isEmpty()) {
        dialog->setNameFilters(filters);
    }
    if (const QString directory = startDirectory(*files_, settings_, options.directoryURL, options.identifier, home_);
        !directory.isEmpty()) {
        dialog->setDirectory(directory);
    }
    finishWhenDone(*dialog, files_, settings_, options.identifier, std::move(completion));
    dialog->open();
    // Done after open, when the dialog has its size. On a screen at 0,0 of 1920 by 1080 the center
    // is 959,539, so an 800 by 600 dialog moves to 559,239.
    if (options.centeredOn) {
        const QRect screen = qtRectFromAppKit(*options.centeredOn);
        const QSize size = dialog->frameGeometry().size();
        dialog->move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    dialog->raise();
    return std::shared_ptr<FilePanel>(std::make_shared<QtFilePanel>(dialog));
}

Expected<std::shared_ptr<FilePanel>, Error> QtFilePanels::beginSavePanel(SavePanelOptions options,
                                                                         FilePanelCompletion completion) {
    auto* dialog = new QFileDialog(nullptr);
    prepare(*dialog, options.title, options.prompt, options.message);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (const QStringList filters = nameFiltersForContentTypes(options.allowedContentTypes); !filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // The first type with an extension supplies the suffix: with png first, a typed "report"
        // is returned as "report.png".
        for (const std::string& type : options.allowedContentTypes) {
            if (const std::optional<std::string_view> extension = contentTypeExtension(type);
                extension && !extension->empty()) {
                dialog->setDefaultSuffix(
                    QString::fromUtf8(extension->data(), static_cast<qsizetype>(extension->size())));
                break;
            }
        }
    }
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    if (!options.canCreateDirectories) {
        // In a read-only dialog Qt offers no way to create folders; renaming and deleting entries
        // go with it.
        dialog->setOption(QFileDialog::ReadOnly);
    }
    if (const QString directory = startDirectory(*files_, settings_, options.directoryURL, options.identifier, home_);
        !directory.isEmpty()) {
        dialog->setDirectory(directory);
    }
    dialog->selectFile(QString::fromStdString(options.nameFieldStringValue));
    finishWhenDone(*dialog, files_, settings_, options.identifier, std::move(completion));
    dialog->open();
    dialog->raise();
    // The handle does not own the dialog: letting go of it leaves the panel open, and the
    // completion still runs.
    return std::shared_ptr<FilePanel>(std::make_shared<QtFilePanel>(dialog));
}

} // namespace zelmar::platform::qt
