#include "items/folder_contents/folder_contents_visibility.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

constexpr std::string_view kUnknownLoaderError = "unknown dynamic-loader error";

std::string loaderText(const std::string& text) {
    return text.empty() ? std::string(kUnknownLoaderError) : text;
}

} // namespace

const std::optional<std::string>& ZelmarVekFolderContentsVisibility::hiddenBySystemKey() const {
    std::call_once(resolved_, [this] {
        if (!marker_.resolveKey) {
            return;
        }
        Expected<std::string, KeyFailure> key = marker_.resolveKey();
        if (key) {
            key_ = std::move(*key);
        } else if (key.error().stage == KeyFailure::Stage::framework) {
            Loggers::items.error("Could not load folder visibility framework at %{public}s: %{public}s",
                                 std::string(kFrameworkPath), loaderText(key.error().loaderText));
        } else {
            Loggers::items.error("Could not resolve folder visibility key %{public}s in %{public}s: %{public}s",
                                 std::string(kKeySymbol), std::string(kFrameworkPath),
                                 loaderText(key.error().loaderText));
        }
    });
    return key_;
}

Expected<bool, Error> ZelmarVekFolderContentsVisibility::isHiddenBySystem(const Url& url) const {
    const std::optional<std::string>& key = hiddenBySystemKey();
    if (!key || !marker_.value) {
        return false;
    }
    // Asked afresh, so no value cached on the listing's URL answers for it.
    const Url fresh =
        Url::fileURL(url.path(), url.hasDirectoryPath() ? DirectoryHint::isDirectory : DirectoryHint::notDirectory);
    const Expected<std::optional<PlistValue>, Error> value = marker_.value(fresh, *key);
    if (!value) {
        return unexpected(value.error());
    }
    if (!*value) {
        return false;
    }
    if (!(*value)->isBoolean()) {
        Error error;
        error.domain = "ZelmarVek.ZelmarVekFolderContentsVisibility.VisibilityError";
        error.description =
            "invalidBooleanValue(" + std::string(describeKind((*value)->kind())) + " " + (*value)->summary() + ")";
        return unexpected(error);
    }
    return *(*value)->asBool();
}

ZelmarVekFolderContentsVisibility::Marker ZelmarVekFolderContentsVisibility::unavailableMarker(std::string text) {
    return {[text = std::move(text)]() -> Expected<std::string, KeyFailure> {
                return unexpected(KeyFailure{KeyFailure::Stage::framework, text});
            },
            {}};
}

} // namespace zelmar
