/*
 * Gives a workspace that overrides only the pure operations its refusals: one shared error where a
 * call can report one, and empty answers or no action elsewhere.
 */
#include "platform/apps/workspace.h"

namespace zelmar::platform {

namespace {

Error unsupported() {
    return Error::cocoa(CocoaError::featureUnsupported, "The workspace cannot do this here.");
}

} // namespace

Task<Expected<void, Error>> Workspace::open(Url, WorkspaceOpenOptions) {
    co_return unexpected(unsupported());
}

Task<Expected<RunningApplicationRef, Error>> Workspace::openApplication(Url, ApplicationOpenOptions) {
    co_return unexpected(unsupported());
}

void Workspace::openURLs(std::vector<Url>, Url, WorkspaceOpenOptions, ApplicationOpenCompletion completion) {
    // The completion runs here, on the calling thread and before this returns, so a caller must
    // not hold a lock that its completion takes.
    completion(unexpected(unsupported()));
}

Image Workspace::iconForContentType(std::string_view) const {
    // The type is ignored: the derived class's iconForFile picks the image for an empty path.
    return iconForFile({});
}

void Workspace::revealInFileViewer(std::vector<Url>) {}

Expected<bool, Error> Workspace::applicationAcceptsFile(const Url&, const Url&) const {
    return unexpected(unsupported());
}

std::optional<Url> Workspace::urlForApplication(std::string_view) const {
    return std::nullopt;
}

std::optional<Url> Workspace::desktopImageURL(DisplayID) const {
    return std::nullopt;
}

std::optional<std::uint64_t> Workspace::desktopImageRevision() const {
    return std::nullopt;
}

void Workspace::prepareDesktopImages(Executor&) const {}

} // namespace zelmar::platform
