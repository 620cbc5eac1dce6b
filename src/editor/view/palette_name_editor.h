#pragma once

// PaletteNameEditor: the General tab's row that renames the palette. Every keystroke commits: the
// text is held to 80 characters (grapheme clusters) by `limitedNameEdit`, the palette model's
// configuration takes the name, and the name on screen follows. An edit that had to be cut shows
// "Palette names cannot exceed 80 characters, including spaces." until 3 s after the last such
// edit. From 60 characters on the label shows "<count> / 80" (secondary, orange from 75, red at
// 80). A name changed elsewhere is taken into the field, and cut the same way when it is too long.
// Main thread only; the palette model outlives the row (the view rebuilds it with its palette).

#include "foundation/async/spawn.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;

namespace zelmar {
class Clock;
class Executor;
class PaletteModel;
} // namespace zelmar

namespace zelmar::editor {

inline constexpr std::size_t kPaletteNameMaximumLength = 80;

class PaletteNameEditor final : public QWidget {
public:
    PaletteNameEditor(std::shared_ptr<PaletteModel> palette, Executor& mainExecutor, Clock& clock,
                      QWidget* parent = nullptr);
    ~PaletteNameEditor() override;

    QLineEdit* field() const { return field_; }
    QLabel* counter() const { return counter_; }
    QLabel* limitMessage() const { return limitMessage_; }
    bool showsLimitMessage() const { return showsLimitMessage_; }

private:
    void commitDraftName(const std::string& previous, const std::string& proposed);
    void showDraft(const std::string& text);
    void updateCounter();
    void followModel();

    std::shared_ptr<PaletteModel> palette_;
    Executor& mainExecutor_;
    Clock& clock_;
    QLineEdit* field_;
    QLabel* counter_;
    QLabel* limitMessage_;
    std::string draftName_;
    bool showsLimitMessage_ = false;
    TaskHandle<void> hidingTask_;
    ObservationHandle nameObservation_;
};

} // namespace zelmar::editor
