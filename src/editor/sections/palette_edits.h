#pragma once

// How the tabs write a palette's settings: a copy of the palette model's configuration, changed
// and handed back in one assignment, so that one edit is one change notification and one store
// edit. Nothing is assigned when the change leaves the configuration as it was. Their pickers tag
// each choice with the raw number of its enumeration case. Main thread only.

#include "palette_model/palette_model.h"

#include <QVariant>

#include <functional>

namespace zelmar::editor {

inline void editPaletteConfiguration(PaletteModel& palette, const std::function<void(PaletteConfiguration&)>& change) {
    PaletteConfiguration configuration = palette.configuration();
    change(configuration);
    if (configuration != palette.configuration()) {
        palette.setConfiguration(std::move(configuration));
    }
}

template <typename Enumeration> QVariant tagOf(Enumeration value) {
    return static_cast<int>(value);
}

template <typename Enumeration> Enumeration valueOf(const QVariant& tag) {
    return static_cast<Enumeration>(tag.toInt());
}

} // namespace zelmar::editor
