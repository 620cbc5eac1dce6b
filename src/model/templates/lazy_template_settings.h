#pragma once

// LazyTemplateSettings: the settings of a palette template as the template holds them, either
// decoded or as the stored form they were read from. Every start reads every template, but their
// settings are needed only when a template is applied, exported or saved; the stored form is held
// by the preference domain anyway (shared nodes, plist_value.h), so keeping it costs nothing
// beside it, where the decoded settings would.
//
// - `reading` keeps the stored form only when the settings decoded from it write it again exactly
//   (the same values with the keys in the same order). Settings whose reading repaired, defaulted
//   or dropped anything stay decoded, so what a template writes never depends on how it is held.
// - `decoded()` decodes a kept stored form at every call; nothing is cached, so settings decoded
//   for one use are gone after it. Such a reading logs nothing: its lines were written when the
//   form was first read.
// - Writing a template writes a kept stored form as it is, without decoding it.
// - Equality is that of the decoded settings. Two stored forms compare as stored (the very same
//   nodes at once): each is exactly what its settings write, so that is the same answer.
// - Copies share what they hold and cost a counter update. Like PlistValue, one object is used by
//   one thread at a time and copies may go to other threads.

#include <memory>
#include <optional>

#include "foundation/plist/plist_value.h"
#include "model/templates/palette_template_settings.h"

namespace zelmar {

class LazyTemplateSettings {
public:
    // The default settings.
    LazyTemplateSettings();
    LazyTemplateSettings(PaletteTemplateSettings settings);

    // `settings`, just decoded from `stored`: kept as `stored` when that is exactly what they write.
    static LazyTemplateSettings reading(PaletteTemplateSettings settings, const PlistValue& stored);

    std::shared_ptr<const PaletteTemplateSettings> decoded() const;
    // The stored form kept, or nullptr while the settings are held decoded.
    const PlistValue* storedForm() const { return stored_ ? &*stored_ : nullptr; }

    bool operator==(const LazyTemplateSettings& other) const;

private:
    explicit LazyTemplateSettings(PlistValue stored);

    // Exactly one of the two is set.
    std::shared_ptr<const PaletteTemplateSettings> decoded_;
    std::optional<PlistValue> stored_;
};

} // namespace zelmar
