/*
 * Builds the toggle and swatches once, then passes user changes out through two callbacks and
 * takes state in through `show`. The picker stores neither the match flag nor the choice, so the
 * host has to hand both back on every `show`. Swatch colours are fixed at construction from the
 * colours given then.
 */
#include "editor/sections/appearance/accent_color_picker.h"

#include "editor/sections/form_toggles.h"
#include "editor/widgets/appearance/color_swatch_button.h"

#include "platform/qt/qt_color.h"

#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmar::editor {

AccentColorPicker::AccentColorPicker(const SystemColors& colors, QWidget* parent) : QWidget(parent) {
    setObjectName("accentColorPicker");
    auto* layout = new QVBoxLayout(this);
    // In from a form box's border as far as a labelled row's text.
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    matchSystem_ = makeToggle(tr("Match system accent color"), [this](bool on) {
        // The callback is looked up at the time of the change, so the host may set it after
        // construction or leave it empty.
        if (onMatchSystemChanged) {
            onMatchSystemChanged(on);
        }
    });
    matchSystem_->setObjectName("matchSystemAccentColorToggle");
    layout->addWidget(matchSystem_);

    row_ = new QWidget;
    row_->setObjectName("accentColorSwatches");
    auto* swatches = new QHBoxLayout(row_);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(8);
    for (const auto& [choice, name] : kAccentColorChoiceRawValues) {
        auto* swatch = new ColorSwatchButton(platform::qt::toQColor(systemColor(choice, colors)),
                                             QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // The choice is copied into the handler, which runs long after the loop variable is gone.
        connect(swatch, &ColorSwatchButton::clicked, this, [this, choice = choice] {
            if (onChoice) {
                onChoice(choice);
            }
        });
        swatches->addWidget(swatch);
        swatches_.emplace_back(choice, swatch);
    }
    swatches->addStretch();
    // The row owns the effect. `show` casts it without a check, so the row must keep an opacity
    // effect.
    row_->setGraphicsEffect(new QGraphicsOpacityEffect(row_));
    layout->addWidget(row_);
}

// Returns null for a choice that has no swatch.
ColorSwatchButton* AccentColorPicker::swatch(AccentColorChoice choice) const {
    for (const auto& [candidate, button] : swatches_) {
        if (candidate == choice) {
            return button;
        }
    }
    return nullptr;
}

void AccentColorPicker::show(bool matchSystem, AccentColorChoice choice) {
    showChecked(*matchSystem_, matchSystem);
    for (const auto& [candidate, button] : swatches_) {
        // Visits every swatch, so the previous selection is cleared in the same pass. With
        // matching on, the passed choice selects nothing; with it off, only the equal swatch is
        // selected.
        button->setSelected(!matchSystem && candidate == choice);
    }
    static_cast<QGraphicsOpacityEffect*>(row_->graphicsEffect())->setOpacity(matchSystem ? 0.4 : 1.0);
    ui::setDisabledReason(
        *row_, matchSystem ? std::optional(tr("Turn off \u201CMatch system accent color\u201D to choose a color"))
                           : std::nullopt);
}

} // namespace zelmar::editor
