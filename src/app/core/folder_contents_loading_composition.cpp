#include "app/core/folder_contents_loading_composition.h"

#include "foundation/async/executors/outside_calls.h"
#include "items/folder_contents/folder_contents_loading.h"

#include <QMimeDatabase>
#include <QString>

namespace zelmar {

namespace {

// The MIME database's comment, in the user's language; it is safe from any thread.
std::optional<std::string> typeDescription(const std::string& path, bool isDirectory) {
    static const QMimeDatabase database;
    const QMimeType type = isDirectory
                               ? database.mimeTypeForName(QStringLiteral("inode/directory"))
                               : database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.comment().isEmpty()) {
        return std::nullopt;
    }
    return type.comment().toStdString();
}

} // namespace

FolderContentsLoader makeFolderContentsLoader(const platform::Host& host, const Clock& clock, Executor& worker,
                                              Executor& main) {
    FolderContentsLoading loading;
    loading.reading = {
        host.fileSystem.get(), host.fileMetadata.get(), host.volumes.get(), host.extendedAttributes.get(), &clock,
        typeDescription};
    if (host.systemInfo) {
        const std::filesystem::path resource =
            host.systemInfo->mainBundle().resourcePath / "FolderContentsMerges.plist";
        // In the program's own bundle, on the disk its code runs from: looked at here, without a
        // thread hop, as a disk that hung there would have stopped the program already.
        const InPlaceOutsideCalls ownBundle;
        if (!resource.empty() && host.fileSystem->stat(resource.string(), platform::StatLinks::follow)) {
            loading.mergeResourcePath = resource.string();
        }
    }
    // Only the Mac's LaunchServices marks items hidden by the system; this host has no such marker.
    loading.hiddenMarker = ZelmarVekFolderContentsVisibility::unavailableMarker("the host has no LaunchServices");
    loading.worker = &worker;
    loading.fileEvents = host.fileEvents.get();
    loading.mainExecutor = &main;
    return folderContentsLoader(std::move(loading));
}

} // namespace zelmar
