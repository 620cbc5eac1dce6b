#pragma once

// ExclusionIdentityFailures: the store's resolver of exclusion identities as the application
// composes it, with a memory of the applications that could not be found.
//
// The store asks the resolver again, at every palette update while exclusions exist, for each
// pinned application it has no identity for. Without a memory an application on a volume that is
// away would be looked for on the main thread, and logged, at every one of those updates.
//
// - `bundleIdentifier` answers as the bundle reader does, but a reference (path and bookmark) that
//   found nothing answers none at once until `forgetFailures`, which the composition calls when
//   something happens that could change the answer: a volume mounts, an application launches, or
//   the exclusions noted with `noteExclusions` change. Found identities are not kept here; the
//   store keeps them.
// - The bookmark is resolved here, with the bookmark services given (no interaction, no mounting);
//   the bundle reader is then asked with the item at the resolved location and without a bookmark,
//   so it must read items by their paths. When the bookmark cannot be resolved the item's own path
//   stands in where paths may be used. That failure is logged once per application and error; a
//   later resolution of that application's bookmark lets the next failure be logged again.
// Main thread only.

#include "items/bookmarks/bookmark_services.h"
#include "store/exclusions/application_exclusion.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zelmar::app {

class ExclusionIdentityFailures {
public:
    ExclusionIdentityFailures(BookmarkServices bookmarks, ApplicationExclusionIdentityResolver bundleReader)
        : bookmarks_(std::move(bookmarks)), bundleReader_(std::move(bundleReader)) {}

    // The resolver the store is given; it asks `failures`, which it keeps alive.
    static ApplicationExclusionIdentityResolver resolver(std::shared_ptr<ExclusionIdentityFailures> failures);

    std::optional<std::string> bundleIdentifier(const PaletteItem& item);
    void forgetFailures() { failedReferences_.clear(); }

    // Each palette's effective exclusions, by palette identifier.
    using Exclusions = std::map<Uuid, std::set<std::string>>;
    // Forgets the failures when `exclusions` differ from those noted last time; the first note
    // only records them.
    void noteExclusions(Exclusions exclusions);
    std::size_t failureCount() const { return failedReferences_.size(); }

private:
    // The item as the bundle reader should see it: at the bookmark's location, or at its own path
    // where paths may be used; none when neither is at hand.
    std::optional<PaletteItem> located(const PaletteItem& item);

    BookmarkServices bookmarks_;
    ApplicationExclusionIdentityResolver bundleReader_;
    std::set<ApplicationExclusionItemReference> failedReferences_;
    std::optional<Exclusions> notedExclusions_;
    // Application path and error text of each bookmark failure already logged.
    std::set<std::pair<std::string, std::string>> reportedBookmarkFailures_;
};

} // namespace zelmar::app
