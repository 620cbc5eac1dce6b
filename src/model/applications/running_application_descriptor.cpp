#include "model/applications/running_application_descriptor.h"

#include "foundation/text/text.h"

namespace zelmar {

namespace {

bool isApplicationBundle(const Url& url) {
    return lowercased(url.pathExtension()) == "app";
}

std::optional<Url> enclosingApplicationBundle(const Url& executable) {
    Url folder = executable.standardized();
    while (folder.path() != "/" && !folder.path().empty()) {
        folder = folder.deletingLastPathComponent();
        if (isApplicationBundle(folder)) {
            return folder;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Url> standardizedApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                    const std::optional<Url>& executableURL) {
    std::optional<Url> bundle = bundleURL;
    if (!bundle && executableURL) {
        bundle = enclosingApplicationBundle(*executableURL);
    }
    if (!bundle) {
        return std::nullopt;
    }
    Url standardized = bundle->standardized();
    return isApplicationBundle(standardized) ? std::optional(standardized) : std::nullopt;
}

} // namespace zelmar
