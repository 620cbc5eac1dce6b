#pragma once

// PaletteAutoHideTimingRow: the two auto-hide timings of a palette in whole milliseconds, "Delay:"
// (how long the pointer stays in the reveal area before the palette appears) and "Animation:" (the
// slide's duration). Each is a locale integer field without grouping, a stepper over 0…9999 in
// steps of 10 and "ms". A negative value shows and is stored as 0; a typed value has no upper
// bound. The row keeps no value of its own: it shows what it is given and reports what the user
// set. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string_view>

namespace zelmar::editor {

class AppearanceValueField;

// The non-negative view the row works on: reads and writes below 0 become 0.
inline std::int64_t nonNegativeMilliseconds(std::int64_t value) {
    return value < 0 ? 0 : value;
}

class PaletteAutoHideTimingRow final : public QWidget {
public:
    PaletteAutoHideTimingRow(std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

    std::function<void(std::int64_t)> onDelayChanged;
    std::function<void(std::int64_t)> onAnimationChanged;

    void show(std::int64_t delayMilliseconds, std::int64_t animationMilliseconds);

    AppearanceValueField* delayField() const { return delay_; }
    AppearanceValueField* animationField() const { return animation_; }

private:
    AppearanceValueField* delay_ = nullptr;
    AppearanceValueField* animation_ = nullptr;
};

} // namespace zelmar::editor
