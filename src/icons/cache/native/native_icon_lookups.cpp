/*
 * Turns a cell's wish for a native icon into a question to the shared provider and answers at once
 * with what is held at that moment. Each question passes through one method that records the
 * dependency before it asks, so a reader left with a placeholder or a fallback is already tied to
 * the request it waits for.
 */
#include "icons/cache/native/native_icon_lookups.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/sources/standardized_path.h"

namespace zelmar {

namespace {

constexpr const char* kPendingNativeIconKey = "#nativeIcon:pending";

} // namespace

NativeIconState NativeIconLookups::nativeIconState(const NativeIconRequest& request, bool isApplication) {
    state_.recordDependency(IconDependency::native(request));
    bool prefersLargest = false;
    if (request.asApplication()) {
        prefersLargest = state_.chooseLargestAppIconImage.get();
    } else if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
        // A document icon asked for with `isApplication` false stops before the `get()`, and false
        // goes to the provider.
        prefersLargest = (generic->kind == NativeGenericIconKind::application || isApplication) &&
                         state_.chooseLargestAppIconImage.get();
    } else {
        prefersLargest = isApplication && state_.chooseLargestAppIconImage.get();
    }
    return state_.nativeIconProvider->iconState(request, state_.preparationPixelDimension(), prefersLargest);
}

NativeIconLookups::GenericIcon NativeIconLookups::genericNativeIcon(NativeGenericIconKind kind) {
    const NativeIconState state = nativeIconState(NativeIconRequest::generic(kind), false);
    if (state.isReady()) {
        return {state.result().image, state.result().renderingKey, true};
    }
    return {state_.pendingNativeIcon, kPendingNativeIconKey, state.kind() == NativeIconState::Kind::unavailable};
}

std::optional<Url> NativeIconLookups::applicationBundleURL(const PalettePresentationItem& cell,
                                                           const std::optional<Url>& fallback) {
    const std::optional<NativeIconRequest> request = standaloneApplicationRequest(cell);
    if (!request) {
        return fallback;
    }
    // The flag has no effect on an application request, whose preference comes from the setting
    // alone.
    const NativeIconState state = nativeIconState(*request, false);
    if (state.isReady()) {
        return state.result().bundleURL ? state.result().bundleURL : fallback;
    }
    (void)genericNativeIcon(NativeGenericIconKind::application);
    return fallback;
}

std::optional<Url> NativeIconLookups::resourceAccessURL(const std::string& path, const ResolvedItem& resolved) {
    // Both sides are compared in standardized form, but the answer is the URL `resolved` holds,
    // since security-scoped access belongs to that URL and not to a path's text.
    const std::string wanted = standardizedPath(path);
    if (resolved.folderAliasTargetBookmarkURL && standardizedPath(*resolved.folderAliasTargetBookmarkURL) == wanted) {
        return *resolved.folderAliasTargetBookmarkURL;
    }
    if (standardizedPath(resolved.url) == wanted) {
        return resolved.url;
    }
    return std::nullopt;
}

} // namespace zelmar
