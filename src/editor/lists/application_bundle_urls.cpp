/*
 * Filters the URLs one by one and collects identifiers in input order. Duplicates are kept: two
 * copies of one application give its identifier twice.
 */
#include "editor/lists/application_bundle_urls.h"

#include "foundation/text/text.h"

namespace zelmar::editor {

std::vector<std::string> applicationBundleIdentifiers(const std::vector<Url>& urls, const platform::Bundles& bundles,
                                                      const SecurityScopedResourceAccess& access) {
    std::vector<std::string> identifiers;
    for (const Url& url : urls) {
        access.whileAccessing(url, [&] {
            // Tested before the bundle is opened, so other files are never opened as bundles. The
            // return ends only this URL's check; the loop goes on.
            if (!url.isFileURL() || localizedCaseInsensitiveCompare(url.pathExtension(), "app") != 0) {
                return;
            }
            const std::optional<platform::Bundle> bundle = bundles.open(url);
            if (!bundle) {
                return;
            }
            if (std::optional<std::string> identifier = bundle->identifier()) {
                identifiers.push_back(std::move(*identifier));
            }
        });
    }
    return identifiers;
}

} // namespace zelmar::editor
