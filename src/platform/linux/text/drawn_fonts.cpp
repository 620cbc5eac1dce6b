#include "platform/linux/text/drawn_fonts.h"

#include "foundation/text/xml_escaping.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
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
using Config = std::unique_ptr<FcConfig, ConfigRelease>;
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetRelease>;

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

} // namespace

std::optional<std::size_t> showOnlyFontsDrawn(const DrawnFonts& drawn) {
    const Config installed(FcInitLoadConfigAndFonts());
    if (!installed) {
        return std::nullopt;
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
    if (files.empty()) {
        return std::nullopt;
    }
    // The system's configuration read again, its fonts not yet gathered: the rules then apply as
    // they are gathered, from the same caches.
    Config limited(FcInitLoadConfig());
    const std::string rules = selectionRules(files);
    if (!limited ||
        !FcConfigParseAndLoadFromMemory(limited.get(), reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) ||
        !FcConfigBuildFonts(limited.get())) {
        return std::nullopt;
    }
    const FcFontSet* shown = FcConfigGetFonts(limited.get(), FcSetSystem);
    const std::size_t count = shown ? static_cast<std::size_t>(shown->nfont) : 0;
    // The current configuration holds its own reference from here on.
    if (!FcConfigSetCurrent(limited.get())) {
        return std::nullopt;
    }
    return count;
}

} // namespace zelmar::platform::linux_host
