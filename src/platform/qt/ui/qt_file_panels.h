#pragma once

// QtFilePanels: open and save panels as Qt's own file dialog (QFileDialog, never the desktop's
// native one, so it behaves the same everywhere).
//
// - What may be chosen: folders only (several when multiple selection is allowed: application
//   bundles are folders), or files; where both are allowed, files are chosen and folders opened.
// - Allowed types become name filters by their extensions; types with no extension of their own
//   (any item, folders) add none.
// - A panel with an identifier opens in the folder it was last left in under that identifier
//   (QSettings group "FilePanels/<identifier>"), unless the options name a folder. Whether that
//   folder, or a chosen item, is a folder is asked of the file system given, so one on a file system
//   that hangs holds the panel no longer than the file system's read on the main thread.
// - The panel returns at once; its completion runs once, at a later turn of the event loop after
//   the dialog has closed, with the chosen URLs in order (folders as directory URLs).
// Main thread only; construct it after the application object.

#include "platform/files/file_system.h"
#include "platform/ui/file_panels.h"

#include <QPointer>
#include <QSettings>

#include <filesystem>
#include <functional>
#include <memory>

class QFileDialog;

namespace zelmar::platform::qt {

class QtFilePanel final : public FilePanel {
public:
    explicit QtFilePanel(QFileDialog* dialog);

    void cancel() override;
    bool isOpen() const override;
    // The dialog while it is open.
    QFileDialog* dialog() const;

private:
    QPointer<QFileDialog> dialog_;
};

class QtFilePanels final : public FilePanels {
public:
    // Where panels remember their folders; by default the application's QSettings (the program names
    // a file of its own).
    using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;

    // `home`: where a panel opens when its options name no folder and it remembers none.
    QtFilePanels(std::filesystem::path home, std::shared_ptr<const FileSystem> files, SettingsFactory settings = {});

    Expected<std::shared_ptr<FilePanel>, Error> beginOpenPanel(OpenPanelOptions options,
                                                               FilePanelCompletion completion) override;
    Expected<std::shared_ptr<FilePanel>, Error> beginSavePanel(SavePanelOptions options,
                                                               FilePanelCompletion completion) override;

private:
    std::filesystem::path home_;
    std::shared_ptr<const FileSystem> files_;
    SettingsFactory settings_;
};

// Name filters for allowed content types ("Allowed files (*.png *.icns)"); empty: any file.
QStringList nameFiltersForContentTypes(const std::vector<std::string>& types);

} // namespace zelmar::platform::qt
