#pragma once

// DoneEditingPanelController: the accent-coloured button that floats beside a palette in edit mode
// ("Done Editing" or "Done" in the plain edit mode, "Edit Palette" or "Edit" in the quick edit),
// in a panel of its own that is a child window below the palette's panel, so that it may stand
// outside the palette's frame, turned a quarter clockwise beside a tall vertical palette. The
// palette window controller decides when it shows, where and with which title; this places it.
//
// - The panel is made on first need; all four titles are measured then, once, so that every
//   update reads the sizes instead of laying the button out.
// - While it should be visible its frame is the button's frame grown by 4 points on every side.
//   A move with an animation, while the panel shows, goes there with that animation (so the
//   button keeps pace with its palette); without one, or without an animator, it is at once.
// - Hiding orders the panel out at once and once more a turn later, unless it was shown again
//   in between. The button's click hides it, then runs `onDone`.
// Main thread only.

#include "layout/geometry/metrics/edit_button_corner_selection.h"
#include "platform/windows/own_window.h"
#include "platform/windows/registered_window.h"
#include "ui/animation/animated_value.h"
#include "ui/animation/animation.h"
#include "ui/animation/animator.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

// The button's window and view: its fitting size per title (with its 4-point padding, horizontal)
// and the content it shows.
class DoneEditingButtonView {
public:
    virtual ~DoneEditingButtonView() = default;

    virtual platform::OwnWindow& window() = 0;
    virtual Size fittingSize(DoneEditingButtonTitle title) = 0;
    virtual void setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                            std::function<void()> action) = 0;
    virtual void clearContent() = 0;
};

using DoneEditingButtonViewFactory = std::function<std::unique_ptr<DoneEditingButtonView>()>;

// The button's text.
std::string doneEditingButtonText(DoneEditingButtonTitle title);

class DoneEditingPanelController : public std::enable_shared_from_this<DoneEditingPanelController> {
public:
    // `animator` (none: every move is at once) must outlive the controller.
    static std::shared_ptr<DoneEditingPanelController>
    create(Executor& mainExecutor, DoneEditingButtonViewFactory makeView, ui::Animator* animator = nullptr);
    DoneEditingPanelController(const DoneEditingPanelController&) = delete;
    DoneEditingPanelController& operator=(const DoneEditingPanelController&) = delete;

    void setOnDone(std::function<void()> action) { onDone_ = std::move(action); }
    // The button's own size for a title: its panel's measured size less 8 points each way.
    Size buttonSize(DoneEditingButtonTitle title);
    void show(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation, const Rect& buttonFrame,
              platform::OwnWindow& parent, std::optional<ui::Animation> animation);
    void hide();
    void close();
    void performDone();

    bool shouldBeVisible() const { return shouldBeVisible_; }
    std::optional<Rect> buttonFrame() const { return buttonFrame_; }
    // The panel's frame while the button should be visible and its panel exists.
    std::optional<Rect> visibleFrame() const;
    DoneEditingButtonView* view() const { return view_.get(); }
    const std::optional<DoneEditingButtonTitle>& currentTitle() const { return currentTitle_; }
    const std::optional<DoneEditingButtonOrientation>& currentOrientation() const { return currentOrientation_; }

private:
    DoneEditingPanelController(Executor& mainExecutor, DoneEditingButtonViewFactory makeView, ui::Animator* animator)
        : mainExecutor_(mainExecutor), makeView_(std::move(makeView)), animator_(animator) {}

    void ensurePanel();
    // Sets the panel's frame, with `animation` when one is given and the panel shows.
    void placePanel(const Rect& frame, const std::optional<ui::Animation>& animation);
    void stopMoving();
    void attach(platform::OwnWindow& parent);
    std::function<void()> doneAction();

    Executor& mainExecutor_;
    DoneEditingButtonViewFactory makeView_;
    std::function<void()> onDone_;
    std::unique_ptr<DoneEditingButtonView> view_;
    platform::OwnWindow* parent_ = nullptr;
    std::map<DoneEditingButtonTitle, Size> measuredPanelSizes_;
    std::optional<DoneEditingButtonTitle> currentTitle_;
    std::optional<DoneEditingButtonOrientation> currentOrientation_;
    bool shouldBeVisible_ = false;
    std::optional<Rect> buttonFrame_;
    ui::Animator* animator_;
    // The panel's frame while a move animates; last, so it ends before the view it moves.
    std::unique_ptr<ui::AnimatedValue<Rect>> movingFrame_;
    Connection movingFrameChanged_;
};

// The button in the window registry alone: it measures its text at 6.5 points a character in an
// 11-point line with the button's padding, and remembers its content.
class RegisteredDoneEditingButtonView final : public DoneEditingButtonView {
public:
    explicit RegisteredDoneEditingButtonView(platform::WindowRegistry& registry) : window_(registry) {}

    platform::OwnWindow& window() override { return window_; }
    Size fittingSize(DoneEditingButtonTitle title) override;
    void setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                    std::function<void()> action) override {
        this->title = title;
        this->orientation = orientation;
        this->action = std::move(action);
        ++contentChanges;
    }
    void clearContent() override { action = nullptr; }

    std::optional<DoneEditingButtonTitle> title;
    std::optional<DoneEditingButtonOrientation> orientation;
    std::function<void()> action;
    int contentChanges = 0;

private:
    platform::RegisteredWindow window_;
};

} // namespace zelmar
