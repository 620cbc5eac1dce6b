#pragma once

// AccentColorPicker: "Match system accent color" above a row of eight swatches, one per accent
// choice in its declared order, each in the system colour it names (graphite in system gray) and
// named by its case. While matching the system the row is dimmed, shows no selection and is
// disabled with "Turn off “Match system accent color” to choose a color"; a swatch sets only the
// choice. It shows what `show` gives it and reports the user's changes. Main thread only.

#include "model/palettes/palette_appearance.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;

namespace zelmar::editor {

class ColorSwatchButton;

class AccentColorPicker final : public QWidget {
public:
    explicit AccentColorPicker(const SystemColors& colors, QWidget* parent = nullptr);

    std::function<void(bool matchSystem)> onMatchSystemChanged;
    std::function<void(AccentColorChoice choice)> onChoice;

    void show(bool matchSystem, AccentColorChoice choice);

    QCheckBox* matchSystemToggle() const { return matchSystem_; }
    QWidget* swatchRow() const { return row_; }
    ColorSwatchButton* swatch(AccentColorChoice choice) const;

private:
    QCheckBox* matchSystem_;
    QWidget* row_;
    std::vector<std::pair<AccentColorChoice, ColorSwatchButton*>> swatches_;
};

} // namespace zelmar::editor
