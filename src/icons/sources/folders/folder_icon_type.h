#pragma once

// FolderIconType: the kind of folder whose artwork the system draws specially (the home folder,
// Downloads, Applications …), named by the content type of that kind of folder ("public.folder",
// "com.apple.downloads-folder" …), its raw value. `fromRawValue` accepts exactly the fifteen
// identifiers.
//
// FolderIconTypeResolver: which special folder a request's folder is. Its table of standardized
// paths is built once from the user's standard folders, as the system places them:
//   1. the home folder, home; its "Sites", sites;
//   2. the home folder's "Desktop", "Documents", "Downloads", "Library", "Movies", "Music",
//      "Pictures", "Public" and "Sites";
//   3. the standard folders of the system's domains: the libraries, "/Users", the developer folder;
//   4. every application folder, applications; 5. each one's "Utilities", utilities.
// A later entry for the same path replaces an earlier one. A home that cannot be read leaves the
// steps that need it out. Folders elsewhere are generic. Immutable after construction; safe from
// any thread.

#include "icons/sources/folders/folder_icon_request.h"

#include "platform/system/system_info.h"

#include "foundation/coding/raw_value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar {

enum class FolderIconType {
    generic,
    applications,
    desktop,
    developer,
    documents,
    downloads,
    home,
    library,
    movies,
    music,
    pictures,
    publicFolder,
    sites,
    users,
    utilities,
};

inline constexpr RawValueCase<FolderIconType> kFolderIconTypeRawValues[] = {
    {FolderIconType::generic, "public.folder"},
    {FolderIconType::applications, "com.apple.applications-folder"},
    {FolderIconType::desktop, "com.apple.desktop-folder"},
    {FolderIconType::developer, "com.apple.developer-folder"},
    {FolderIconType::documents, "com.apple.documents-folder"},
    {FolderIconType::downloads, "com.apple.downloads-folder"},
    {FolderIconType::home, "com.apple.home-folder"},
    {FolderIconType::library, "com.apple.library-folder"},
    {FolderIconType::movies, "com.apple.movie-folder"},
    {FolderIconType::music, "com.apple.music-folder"},
    {FolderIconType::pictures, "com.apple.pictures-folder"},
    {FolderIconType::publicFolder, "com.apple.public-folder"},
    {FolderIconType::sites, "com.apple.sites-folder"},
    {FolderIconType::users, "com.apple.users-folder"},
    {FolderIconType::utilities, "com.apple.utilities-folder"},
};
constexpr std::span<const RawValueCase<FolderIconType>> rawValueTable(FolderIconType) {
    return kFolderIconTypeRawValues;
}
static_assert(hasUniqueRawValues(rawValueTable(FolderIconType{})));

// The system symbol that marks the artwork of a special folder type; none for the generic folder.
std::optional<std::string_view> folderTypeGlyph(FolderIconType type);

class FolderIconTypeResolver {
public:
    using Entry = std::pair<std::string, FolderIconType>;

    FolderIconTypeResolver() = default;
    // Later entries win over earlier ones with the same standardized path.
    explicit FolderIconTypeResolver(const std::vector<Entry>& entries);
    // The table of this system's standard folders.
    static FolderIconTypeResolver standard(const platform::SystemInfo& system);

    FolderIconType resolve(const FolderIconRequest& request) const;

private:
    std::map<std::string, FolderIconType> specialTypesByPath_;
};

} // namespace zelmar
