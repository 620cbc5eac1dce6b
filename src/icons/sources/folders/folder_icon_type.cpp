/*
 * Keeps the table that turns a folder's path into its special type, and the symbol name that goes
 * with such a type. The standard resolver first gathers path and type pairs in a list, taking home
 * subfolders from the home directory and the rest from macOS paths that the system info places on
 * this host. The constructor then moves the list into a map keyed by standardized path, so list
 * order decides which type wins when two entries meet. Resolving is a single lookup in that map.
 */
#include "icons/sources/folders/folder_icon_type.h"

#include "icons/sources/standardized_path.h"

#include <array>

namespace zelmar {

namespace {

// The generic type has no row, which is how folderTypeGlyph comes to answer none for it. Keep the
// size equal to the number of rows: a spare element would be zero-filled to the generic type with
// an empty glyph, and the generic folder would then get that glyph.
constexpr std::array<std::pair<FolderIconType, std::string_view>, 14> kGlyphs{{
    {FolderIconType::applications, "a.circle"},
    {FolderIconType::desktop, "display"},
    {FolderIconType::developer, "hammer"},
    {FolderIconType::documents, "doc.text"},
    {FolderIconType::downloads, "arrow.down.circle"},
    {FolderIconType::home, "house"},
    {FolderIconType::library, "books.vertical"},
    {FolderIconType::movies, "film"},
    {FolderIconType::music, "music.note"},
    {FolderIconType::pictures, "photo"},
    {FolderIconType::publicFolder, "person.crop.circle"},
    {FolderIconType::sites, "globe"},
    {FolderIconType::users, "person.2"},
    {FolderIconType::utilities, "gearshape"},
}};

// The subfolders of the home folder that the system draws specially.
constexpr std::array<std::pair<std::string_view, FolderIconType>, 9> kHomeFolders{{
    {"Desktop", FolderIconType::desktop},
    {"Documents", FolderIconType::documents},
    {"Downloads", FolderIconType::downloads},
    {"Library", FolderIconType::library},
    {"Movies", FolderIconType::movies},
    {"Music", FolderIconType::music},
    {"Pictures", FolderIconType::pictures},
    {"Public", FolderIconType::publicFolder},
    {"Sites", FolderIconType::sites},
}};

// The standard folders of the system's domains, as macOS paths.
constexpr std::array<std::pair<std::string_view, FolderIconType>, 4> kDomainFolders{{
    {"/Library", FolderIconType::library},
    {"/System/Library", FolderIconType::library},
    {"/Users", FolderIconType::users},
    {"/Developer", FolderIconType::developer},
}};

constexpr std::array<std::string_view, 3> kApplicationFolders{"~/Applications", "/Applications",
                                                              "/System/Applications"};

} // namespace

std::optional<std::string_view> folderTypeGlyph(FolderIconType type) {
    for (const auto& [candidate, glyph] : kGlyphs) {
        if (candidate == type) {
            return glyph;
        }
    }
    return std::nullopt;
}

FolderIconTypeResolver::FolderIconTypeResolver(const std::vector<Entry>& entries) {
    for (const auto& [path, type] : entries) {
        // Overwriting is what lets the later entry win; a plain insert would keep the first.
        specialTypesByPath_.insert_or_assign(standardizedPath(path), type);
    }
}

FolderIconTypeResolver FolderIconTypeResolver::standard(const platform::SystemInfo& system) {
    std::vector<Entry> entries;
    const auto add = [&entries](const std::filesystem::path& path, FolderIconType type) {
        // A macOS path the host cannot place maps to nothing.
        if (!path.empty()) {
            entries.emplace_back(path.string(), type);
        }
    };
    if (const Expected<std::filesystem::path, Error> home = system.homeDirectory()) {
        add(*home, FolderIconType::home);
        for (const auto& [name, type] : kHomeFolders) {
            add(*home / name, type);
        }
    }
    for (const auto& [macPath, type] : kDomainFolders) {
        add(system.systemPath(macPath), type);
    }
    for (const std::string_view folder : kApplicationFolders) {
        add(system.systemPath(folder), FolderIconType::applications);
    }
    for (const std::string_view folder : kApplicationFolders) {
        const std::filesystem::path applications = system.systemPath(folder);
        // An empty path has to stay empty here, because joining it with the name would give the
        // relative path "Utilities", which passes the check in add.
        add(applications.empty() ? applications : applications / "Utilities", FolderIconType::utilities);
    }
    return FolderIconTypeResolver(entries);
}

FolderIconType FolderIconTypeResolver::resolve(const FolderIconRequest& request) const {
    // The path is compared as it stands, so it must already have the form standardizedPath gives
    // the keys; otherwise a special folder comes out generic.
    const auto found = specialTypesByPath_.find(request.path);
    return found == specialTypesByPath_.end() ? FolderIconType::generic : found->second;
}

} // namespace zelmar
