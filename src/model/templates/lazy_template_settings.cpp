/*
 * Holds template settings in one of two forms and turns one into the other when asked. `reading`
 * encodes the settings again and walks the result beside the stored tree; only a full match lets
 * the tree replace the decoded object. Equality and decoding rely on that check having been made,
 * and equality tries the cheaper comparisons before it decodes anything.
 */
#include "model/templates/lazy_template_settings.h"

#include <exception>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/logger.h"

namespace zelmar {

namespace {

// Whether the two are written alike: equal, with every dictionary's keys in the same order.
bool isWrittenAlike(const PlistValue& a, const PlistValue& b) {
    // A shared node has the same content in the same order, so its whole subtree can be skipped.
    if (a.sharesNodeWith(b)) {
        return true;
    }
    if (const PlistDictionary* first = a.asDictionary()) {
        const PlistDictionary* second = b.asDictionary();
        if (!second || first->size() != second->size()) {
            return false;
        }
        // Entries are compared by position, not looked up by key, so {a, b} and {b, a} count as
        // different.
        for (std::size_t index = 0; index < first->size(); ++index) {
            const auto& [firstKey, firstValue] = first->entryAt(index);
            const auto& [secondKey, secondValue] = second->entryAt(index);
            if (firstKey.str() != secondKey.str() || !isWrittenAlike(firstValue, secondValue)) {
                return false;
            }
        }
        return true;
    }
    // Arrays get their own walk so that key order is also checked in dictionaries nested inside
    // them.
    if (const PlistArray* first = a.asArray()) {
        const PlistArray* second = b.asArray();
        if (!second || first->size() != second->size()) {
            return false;
        }
        for (std::size_t index = 0; index < first->size(); ++index) {
            if (!isWrittenAlike((*first)[index], (*second)[index])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

} // namespace

LazyTemplateSettings::LazyTemplateSettings() : LazyTemplateSettings(PaletteTemplateSettings{}) {}

LazyTemplateSettings::LazyTemplateSettings(PaletteTemplateSettings settings)
    : decoded_(std::make_shared<const PaletteTemplateSettings>(std::move(settings))) {}

// Kept private because the form must be exactly what its settings write, which `reading`
// establishes first.
LazyTemplateSettings::LazyTemplateSettings(PlistValue stored) : stored_(std::move(stored)) {}

LazyTemplateSettings LazyTemplateSettings::reading(PaletteTemplateSettings settings, const PlistValue& stored) {
    bool writesStored = false;
    try {
        // This needs the settings intact, so they are moved from only after the comparison.
        writesStored = isWrittenAlike(encodePlist(settings), stored);
    } catch (const std::exception&) {
        // Settings that cannot be written stay decoded; writing them reports it.
    }
    if (!writesStored) {
        return LazyTemplateSettings(std::move(settings));
    }
    return LazyTemplateSettings(stored);
}

std::shared_ptr<const PaletteTemplateSettings> LazyTemplateSettings::decoded() const {
    if (decoded_) {
        return decoded_;
    }
    // A named object lives until the decoding below is done; an unnamed temporary would be gone
    // before it starts.
    const DivertedLogLines alreadyLogged;
    return std::make_shared<const PaletteTemplateSettings>(decodePlist<PaletteTemplateSettings>(*stored_));
}

bool LazyTemplateSettings::operator==(const LazyTemplateSettings& other) const {
    if (stored_ && other.stored_) {
        return stored_->sharesNodeWith(*other.stored_) || *stored_ == *other.stored_;
    }
    if (decoded_ && other.decoded_ && decoded_ == other.decoded_) {
        return true;
    }
    // When one side is held decoded and the other stored, only the stored side is decoded here.
    // The temporary pointers keep both objects alive until the comparison ends.
    return *decoded() == *other.decoded();
}

} // namespace zelmar
