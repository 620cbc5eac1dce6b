#pragma once

// URLInspection: everything the completion of a resolution reads about a reached location in one
// pass: its display name, whether a folder is really a mounted volume, an application's bundle
// identifier, background flag and identity evidence, and whether the location is an alias file
// and where it leads. It changes nothing and never fails: each problem leaves the record with
// what was gathered so far. Runs on the resolution's thread, under the caller's access to `url`;
// for an application it may block until the custom identifier read is ready (at most its
// time-out).

#include "items/resolution/item_resolver.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

struct URLInspection {
    struct AliasReachable {
        std::optional<Url> remountURL;
        bool operator==(const AliasReachable&) const = default;
    };
    struct AliasUnknown {
        bool operator==(const AliasUnknown&) const = default;
    };
    struct NotAlias {
        bool operator==(const NotAlias&) const = default;
    };
    struct AliasUnreachable {
        bool operator==(const AliasUnreachable&) const = default;
    };
    using AliasTargetInspection = std::variant<AliasReachable, AliasUnknown, NotAlias, AliasUnreachable>;
    using Evidence = ApplicationCustomizationIdentityEvidence;

    std::optional<std::string> displayName;
    std::optional<VolumeReference> volume;
    std::optional<ResolvedItem::IconSource> iconSource;
    std::optional<std::string> applicationBundleIdentifier;
    bool applicationLaunchesInBackground = false;
    std::optional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifier;
    Evidence::FileIdentityInspection applicationCustomizationFileIdentityInspection;
    Evidence::SigningIdentityInspection applicationCustomizationSigningIdentityInspection;
    std::optional<Evidence> applicationCustomizationIdentityEvidence;
    std::optional<ResolvedItem::FolderAliasTarget> folderAliasTarget;
    AliasTargetInspection aliasTarget = AliasUnknown{};

    bool operator==(const URLInspection&) const = default;
};

URLInspection inspectURL(const ItemResolver& resolver, const Url& url, const PaletteItem& item,
                         const std::shared_ptr<ItemResolver::Entry>& customAppIdentifierEntry);

} // namespace zelmar
