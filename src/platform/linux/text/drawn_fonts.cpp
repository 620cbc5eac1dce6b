#include "platform/linux/text/drawn_fonts.h"

#include "foundation/atomic_file.h"
#include "foundation/text/xml_escaping.h"

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

namespace zelmar::platform::linux_host {

namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetRelease {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
struct ObjectSetRelease {
    void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct StrListRelease {
    void operator()(FcStrList* list) const { FcStrListDone(list); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetRelease>;
using StrList = std::unique_ptr<FcStrList, StrListRelease>;

constexpr std::string_view kKeptChoiceHeading = "drawn fonts 1\n";
// Far above any choice's: a file past it is not a choice this program wrote.
constexpr std::size_t kKeptChoiceMaxSize = std::size_t{4} << 20;

const char* text(const FcChar8* value) {
    return reinterpret_cast<const char*>(value);
}

// The pattern of `family` as the text engine asks for it: the configuration's substitutions and the
// defaults applied.
Pattern requestFor(FcConfig& config, const std::string& family) {
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(&config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

std::optional<std::string> resolvedFamily(FcConfig& config, const std::string& family) {
    const Pattern request = requestFor(config, family);
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(&config, request.get(), &result));
    FcChar8* name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch) {
        return std::nullopt;
    }
    return std::string(text(name));
}

bool holdsIgnoringCase(std::string_view name, std::string_view word) {
    return std::search(name.begin(), name.end(), word.begin(), word.end(), [](char left, char right) {
               return std::tolower(static_cast<unsigned char>(left)) == std::tolower(static_cast<unsigned char>(right));
           }) != name.end();
}

void addFilesOf(const FcFontSet* fonts, std::set<std::string>& files) {
    for (int index = 0; fonts && index < fonts->nfont; ++index) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch) {
            files.insert(text(file));
        }
    }
}

// The files of every face whose family (any of its names) is one of `families` or holds one of `named`.
void addFilesOfFamilies(FcConfig& config, const std::set<std::string>& families, const std::vector<std::string>& named,
                        std::set<std::string>& files) {
    const Pattern any(FcPatternCreate());
    const ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr));
    const FontSet fonts(FcFontList(&config, any.get(), objects.get()));
    for (int index = 0; fonts && index < fonts->nfont; ++index) {
        FcPattern* font = fonts->fonts[index];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        FcChar8* name = nullptr;
        for (int which = 0; FcPatternGetString(font, FC_FAMILY, which, &name) == FcResultMatch; ++which) {
            const std::string_view family = text(name);
            if (families.contains(std::string(family)) ||
                std::any_of(named.begin(), named.end(),
                            [&](const std::string& word) { return holdsIgnoringCase(family, word); })) {
                files.insert(text(file));
                break;
            }
        }
    }
}

// Rules that turn away every font file but `files`. fontconfig judges folders by the same rules as
// it walks them, so the folders on the way to each file are let in too. By name rather than by
// pattern: judging each font against a pattern per file kept took five times as long as reading the
// fonts. A name holding a wildcard ('*', '?') lets in what it also matches: more fonts, never fewer.
std::string selectionRules(const std::set<std::string>& files) {
    std::set<std::string_view> folders;
    for (const std::string& file : files) {
        const std::string_view path = file;
        for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            folders.insert(path.substr(0, slash));
        }
    }
    std::string xml = "<?xml version=\"1.0\"?><fontconfig><selectfont><rejectfont><glob>*</glob></rejectfont>"
                      "<acceptfont>";
    for (const auto& names : {std::set<std::string_view>(files.begin(), files.end()), folders}) {
        for (const std::string_view name : names) {
            xml += "<glob>";
            appendXmlEscaped(xml, name);
            xml += "</glob>";
        }
    }
    xml += "</acceptfont></selectfont></fontconfig>";
    return xml;
}

// What the choice depends on, each with its change time and size: the configuration's files, every
// folder below its font folders (a font added or removed changes its folder's time) and its cache
// folders (rewritten by a cache update), and what the choice was asked for. Statuses alone:
// reading them is a small part of what choosing again costs.
std::string choiceKey(FcConfig& config, const DrawnFonts& drawn) {
    std::ostringstream key;
    const auto addStatus = [&key](std::string_view kind, const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) {
            key << kind << ' ' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << ' ' << status.st_size << ' '
                << status.st_ino << ' ' << path << '\n';
        } else {
            key << kind << " none " << path << '\n';
        }
    };
    // Each path once, in path order: a configuration that has gathered its fonts lists the folders
    // below its font folders as font folders too, one that has not lists only the configured ones,
    // and the kept choice is written after the gathering and read before it.
    const auto addEach = [&](std::string_view kind, FcStrList* list, bool withFolders) {
        const StrList owned(list);
        std::set<std::string> paths;
        for (FcChar8* item = owned ? FcStrListNext(owned.get()) : nullptr; item; item = FcStrListNext(owned.get())) {
            paths.insert(text(item));
            if (!withFolders) {
                continue;
            }
            std::error_code failure;
            for (std::filesystem::recursive_directory_iterator entry(text(item), failure), end;
                 !failure && entry != end; entry.increment(failure)) {
                if (entry->is_directory(failure)) {
                    paths.insert(entry->path().string());
                }
            }
        }
        for (const std::string& path : paths) {
            addStatus(kind, path);
        }
    };
    addEach("configuration", FcConfigGetConfigFiles(&config), false);
    addEach("fonts", FcConfigGetFontDirs(&config), true);
    addEach("cache", FcConfigGetCacheDirs(&config), false);
    for (const std::string& family : drawn.families) {
        key << "family " << family << '\n';
    }
    for (const std::string& word : drawn.familiesNamed) {
        key << "named " << word << '\n';
    }
    return key.str();
}

std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    return hash;
}

// The kept file: the heading, the key, the files chosen one a line after an empty line, and the
// checksum of all that.
std::string keptChoiceContents(const std::string& key, const std::set<std::string>& files) {
    std::string contents = std::string(kKeptChoiceHeading) + key + "\n";
    for (const std::string& file : files) {
        contents += file + "\n";
    }
    return contents + std::to_string(checksum(contents)) + "\n";
}

// The files kept for `key`, or none where the file is missing, damaged or kept for another key.
std::optional<std::set<std::string>> keptChoice(const std::filesystem::path& path, const std::string& key) {
    const Expected<Bytes, Error> read = readFile(path, kKeptChoiceMaxSize);
    if (!read) {
        return std::nullopt;
    }
    const std::string_view contents(reinterpret_cast<const char*>(read->data()), read->size());
    const std::string prefix = std::string(kKeptChoiceHeading) + key + "\n";
    if (contents.size() < 2 || contents.back() != '\n' || !contents.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::size_t sumStart = contents.rfind('\n', contents.size() - 2) + 1;
    if (sumStart <= prefix.size() ||
        contents.substr(sumStart) != std::to_string(checksum(contents.substr(0, sumStart))) + "\n") {
        return std::nullopt;
    }
    std::set<std::string> files;
    for (std::size_t start = prefix.size(); start < sumStart;) {
        const std::size_t end = contents.find('\n', start);
        if (end == start) {
            return std::nullopt;
        }
        files.emplace(contents.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

// The fonts that draw what `drawn` asks for, read from every installed font.
std::set<std::string> chooseFiles(const DrawnFonts& drawn) {
    const Config installed(FcInitLoadConfigAndFonts());
    if (!installed) {
        return {};
    }
    std::set<std::string> families;
    for (const std::string& family : drawn.families) {
        if (std::optional<std::string> resolved = resolvedFamily(*installed, family)) {
            families.insert(std::move(*resolved));
        }
    }
    std::set<std::string> files;
    addFilesOfFamilies(*installed, families, drawn.familiesNamed, files);
    if (!drawn.families.empty()) {
        // Trimmed: a font that draws nothing the fonts before it draw is left out.
        const Pattern request = requestFor(*installed, drawn.families.front());
        FcResult result = FcResultNoMatch;
        const FontSet fallbacks(FcFontSort(installed.get(), request.get(), FcTrue, nullptr, &result));
        addFilesOf(fallbacks.get(), files);
    }
    return files;
}

// `limited` gathering only `files`: the count of its fonts, or none where it could not be built.
// A kept choice must find each of its files among them.
std::optional<std::size_t> buildLimited(FcConfig& limited, const std::set<std::string>& files, bool allFound) {
    const std::string rules = selectionRules(files);
    if (!FcConfigParseAndLoadFromMemory(&limited, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) ||
        !FcConfigBuildFonts(&limited)) {
        return std::nullopt;
    }
    const FcFontSet* shown = FcConfigGetFonts(&limited, FcSetSystem);
    if (allFound) {
        std::set<std::string> found;
        addFilesOf(shown, found);
        if (!std::includes(found.begin(), found.end(), files.begin(), files.end())) {
            return std::nullopt;
        }
    }
    return shown ? static_cast<std::size_t>(shown->nfont) : 0;
}

} // namespace

std::optional<std::size_t> showOnlyFontsDrawn(const DrawnFonts& drawn, const std::filesystem::path& keptChoiceFile) {
    // The system's configuration, its fonts not yet gathered: the rules then apply as they are
    // gathered, from the same caches.
    Config limited(FcInitLoadConfig());
    if (!limited) {
        return std::nullopt;
    }
    const std::string key = keptChoiceFile.empty() ? std::string() : choiceKey(*limited, drawn);
    std::optional<std::size_t> count;
    if (std::optional<std::set<std::string>> kept = key.empty() ? std::nullopt : keptChoice(keptChoiceFile, key);
        kept && !kept->empty()) {
        count = buildLimited(*limited, *kept, true);
        if (!count) {
            // Rules already given cannot be taken back.
            limited.reset(FcInitLoadConfig());
            if (!limited) {
                return std::nullopt;
            }
        }
    }
    if (!count) {
        const std::set<std::string> files = chooseFiles(drawn);
        if (files.empty() || !(count = buildLimited(*limited, files, false))) {
            return std::nullopt;
        }
        if (!key.empty() && std::none_of(files.begin(), files.end(), [](const std::string& file) {
                return file.empty() || file.find('\n') != std::string::npos;
            })) {
            // Read again: gathering every font rewrites the caches of folders that changed.
            const std::string contents = keptChoiceContents(choiceKey(*limited, drawn), files);
            std::error_code failure;
            std::filesystem::create_directories(keptChoiceFile.parent_path(), failure);
            AtomicWriteOptions options;
            options.flush = AtomicWriteOptions::Flush::none;
            // Without it, the next start chooses again.
            (void)writeFileAtomically(
                keptChoiceFile, std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()),
                options);
        }
    }
    // The current configuration holds its own reference from here on.
    if (!FcConfigSetCurrent(limited.get())) {
        return std::nullopt;
    }
    return count;
}

} // namespace zelmar::platform::linux_host
