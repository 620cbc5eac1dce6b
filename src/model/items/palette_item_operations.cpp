/*
 * Makes and copies items, derives an application's customization identity by resolving links
 * directly on disk, and moves template items into another home folder. The makers share
 * makeBareItem, and applyingTemplateImportFallback builds on homeRelocatedURL, which works on path
 * text alone. No state is kept between calls, so each identity derived from a path examines the
 * disk again.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/logging/loggers.h"
#include "model/items/palette_item.h"

namespace zelmar {

namespace {

// The path with symbolic links resolved as far as it exists on disk; the rest of the path is kept
// as given, and a path that cannot be examined is returned unchanged.
std::string resolvingSymbolicLinks(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a file-system failure through `error` instead of throwing,
    // so an unreadable folder leads to the fallback below.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return path;
    }
    std::string text = resolved.string();
    // "/a/b/" and "/a/b" must give the same text, because it serves as an identity. The size test
    // keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// "/", "Users", "<name>", … with the name not "Shared" and no ".." anywhere.
bool liesInAUsersHomeFolder(const std::vector<std::string>& components) {
    if (components.size() < 3 || components[0] != "/" || components[1] != "Users" || components[2] == "Shared") {
        return false;
    }
    // Searches all components, since a ".." at any depth could lead out of the home folder.
    return std::find(components.begin(), components.end(), "..") == components.end();
}

} // namespace

PaletteItem PaletteItem::makeBareItem(const Uuid& id, PaletteItemKind kind) {
    return PaletteItem{id, std::move(kind)};
}

PaletteItem PaletteItem::makeDivider(const Uuid& id) {
    return makeBareItem(id, PaletteItemKind::divider);
}

PaletteItem PaletteItem::makeTrash(const Uuid& id) {
    return makeBareItem(id, PaletteItemKind::trash);
}

PaletteItem PaletteItem::makeSpacer(PaletteSpacerKind spacerKind, const Uuid& id) {
    return makeBareItem(id, PaletteItemKind(rawValue(spacerKind)));
}

PaletteItem PaletteItem::makeShortcut(const Uuid& id, ShortcutReference shortcut) {
    PaletteItem item = makeBareItem(id, PaletteItemKind::shortcut);
    item.shortcut = std::move(shortcut);
    return item;
}

PaletteItem PaletteItem::replacingIdentifier(const PaletteItem& source, const Uuid& id) {
    PaletteItem copy = source;
    copy.id = id;
    copy.savedPosition = normalizedSavedPosition(copy.savedPosition);
    return copy;
}

std::optional<ApplicationCustomizationIdentifier> PaletteItem::resolvedApplicationCustomizationIdentifier() const {
    if (kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    // Checked before the path, so an item with a stored identity causes no disk access.
    if (applicationCustomizationIdentifier) {
        return applicationCustomizationIdentifier;
    }
    if (path.empty()) {
        return std::nullopt;
    }
    // Standardizing comes first, so links are resolved on the cleaned-up path and not on the
    // stored spelling.
    std::string canonical = resolvingSymbolicLinks(Url::fileURL(path).standardized().path());
    if (canonical.empty()) {
        return std::nullopt;
    }
    return ApplicationCustomizationIdentifier::filePath(std::move(canonical));
}

std::optional<Url> PaletteItem::homeRelocatedURL(const std::optional<Url>& homeFolder) const {
    const std::vector<std::string> components = Url::fileURL(path).pathComponents();
    if (!liesInAUsersHomeFolder(components)) {
        return std::nullopt;
    }
    // Reached only for a path inside a home, so the error line stands for an item that could
    // otherwise have moved.
    if (!homeFolder) {
        Loggers::items.error("Could not find the current user's home directory to import %{public}s", path);
        return std::nullopt;
    }
    Url relocated = *homeFolder;
    // The first three components are replaced by `homeFolder`, the rest appended in order:
    // "/Users/ann/Music" with home "/Users/bob" gives "/Users/bob/Music".
    for (std::size_t index = 3; index < components.size(); ++index) {
        relocated = relocated.appendingPathComponent(components[index]);
    }
    return relocated;
}

PaletteItem PaletteItem::applyingTemplateImportFallback(const std::optional<Url>& homeFolder) const {
    if (!allowsTemplateImportFallbacks || (kind != PaletteItemKind::folder && kind != PaletteItemKind::app)) {
        return *this;
    }
    const std::optional<Url> relocated = homeRelocatedURL(homeFolder);
    if (!relocated) {
        return *this;
    }
    if (kind == PaletteItemKind::app) {
        const std::vector<std::string> components = Url::fileURL(path).pathComponents();
        // Folders move from anywhere in a home, applications only from its Applications folder.
        // The size test must precede the index, as a bare home path has just three components.
        if (components.size() <= 3 || components[3] != "Applications") {
            return *this;
        }
    }
    // Changes are made on a copy, so the caller's item keeps its path and bookmarks.
    PaletteItem moved = *this;
    moved.path = relocated->path();
    moved.bookmark.reset();
    moved.aliasTargetBookmark.reset();
    moved.aliasTargetRemountURLString.reset();
    return moved;
}

} // namespace zelmar
