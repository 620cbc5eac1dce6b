// The palette template ZIP container under arbitrary bytes. Besides "never crash", it checks
// properties of whatever reads:
// - every name that comes back is a safe relative path, and the names together are a safe list;
// - what comes back stays within the limits it was read with;
// - a non-empty result writes again and reads back as the same entries.
// The input taken as text also goes through the path rule, which must never let "..", a leading
// "/" or a backslash through.

#include "fuzz_support.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "items/customization/templates/palette_template_zip.h"

namespace {

using namespace zelmar;
using fuzz::require;

// Small enough that a hostile declared size cannot make a run slow.
constexpr PaletteTemplateZIP::Limits kLimits{
    .archiveBytes = 1 << 20, .entryCount = 512, .entryBytes = 1 << 20, .totalBytes = 4 << 20, .manifestBytes = 1 << 16};

void checkPathRule(std::string_view text) {
    if (!PaletteTemplateZIP::isSafeRelativePath(text)) {
        return;
    }
    require(text.front() != '/' && text.back() != '/');
    require(text.find('\\') == std::string_view::npos && text.find('\0') == std::string_view::npos);
    const std::string framed = "/" + std::string(text) + "/";
    require(framed.find("/../") == std::string::npos && framed.find("/./") == std::string::npos);
}

void checkEntries(const PaletteTemplateZIP::Entries& entries) {
    std::vector<std::string> names;
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : entries) {
        require(PaletteTemplateZIP::isSafeRelativePath(name));
        require(bytes.size() <= kLimits.entryBytes);
        total += bytes.size();
        names.push_back(name);
    }
    require(total <= kLimits.totalBytes && entries.size() <= kLimits.entryCount);
    require(PaletteTemplateZIP::areSafeRelativePaths(names));
    if (entries.empty()) {
        return;
    }
    const auto written = PaletteTemplateZIP::makeArchiveData(entries);
    require(written.has_value());
    const auto reread = PaletteTemplateZIP::readEntries(*written);
    require(reread.has_value() && *reread == entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    checkPathRule(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto entries = PaletteTemplateZIP::readEntries(bytes, kLimits)) {
        checkEntries(*entries);
    }
    return 0;
}
