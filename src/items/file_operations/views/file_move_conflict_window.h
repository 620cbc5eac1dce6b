#pragma once

// FileMoveConflictWindowController: the window that asks about one move conflict. It shows the
// moved item's icon with a caution badge and the conflict's sentence, and offers "Keep Both"
// ("Skip" while Option, our Alt key, is held), "Stop" (also Escape) and "Replace", plus "Apply to
// All" when more than one item is transferred. No button answers Return.
//
// - The answer goes back exactly once through the completion, after the window has closed. A window
//   closed any other way, or destroyed unanswered, answers `stop`. "Apply to All" counts only when
//   the transfer holds two items or more.
// - The title of "Keep Both" follows Option at creation, at each bring-forward, when the window
//   becomes active and on every modifier change the monitor reports; the choice at the click
//   follows the real modifier state, monitor or not. The standard monitor is a pair of event
//   monitors for modifier changes, in our application and in others.
// - Given a window stack, the window stands in the window registry (as a Panel keeping its own
//   title bar), so the window list and "window at point" know it.
// - Do not destroy the controller from inside its own completion; the presenter drops it in a
//   later turn. Main thread only.

#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "platform/input/pointer_input.h"
#include "platform/qt/windows/panel.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zelmar {

// Reports modifier changes while it exists.
class ModifierMonitor {
public:
    virtual ~ModifierMonitor() = default;
};

class FileMoveConflictWindowController final : public FileMoveConflictWindow {
public:
    struct Environment {
        // Whether Option is down in the event being handled, else in the current modifier state.
        std::function<bool()> optionKeyIsDown;
        // Calls the handler with whether Option is down on every modifier change; null when the
        // monitor cannot be installed.
        std::function<std::unique_ptr<ModifierMonitor>(std::function<void(bool)>)> installModifierMonitor;
        std::function<QImage(const std::string& path)> iconForFile;
        // Where the window registers; none leaves it unregistered.
        platform::qt::QtWindowStack* windows = nullptr;
    };
    // The pointer input's modifier state and flags-changed monitors; icons from `iconForFile`.
    // `input` (and `windows`, when given) outlive every window made.
    static Environment standardEnvironment(platform::PointerInput& input,
                                           std::function<QImage(const std::string& path)> iconForFile,
                                           platform::qt::QtWindowStack* windows = nullptr);

    FileMoveConflictWindowController(FileMoveConflict conflict, FileMoveConflictCompletion completion,
                                     Environment environment);
    ~FileMoveConflictWindowController() override;
    FileMoveConflictWindowController(const FileMoveConflictWindowController&) = delete;
    FileMoveConflictWindowController& operator=(const FileMoveConflictWindowController&) = delete;

    void bringForward() override;

    void keepBothOrSkip();
    void stop();
    void replace();

    const FileMoveConflict& conflict() const { return conflict_; }
    QWidget& window() const { return *window_; }
    QPushButton& keepBothButton() const { return *keepBothButton_; }
    QCheckBox& applyToAllButton() const { return *applyToAllButton_; }
    QPushButton& stopButton() const { return *stopButton_; }
    QPushButton& replaceButton() const { return *replaceButton_; }
    QLabel& messageLabel() const { return *messageLabel_; }
    bool hasModifierMonitor() const { return modifierMonitor_ != nullptr; }
    // The window's panel in the registry; null without a window stack.
    platform::qt::Panel* panel() const { return panel_.get(); }

private:
    void buildContent();
    void updateKeepBothTitle(bool optionDown);
    void finish(FileMoveConflictChoice choice);

    FileMoveConflict conflict_;
    Environment environment_;
    std::unique_ptr<QWidget> ownedWindow_;
    std::unique_ptr<platform::qt::Panel> panel_;
    QWidget* window_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QPushButton* keepBothButton_ = nullptr;
    QCheckBox* applyToAllButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    FileMoveConflictCompletion completion_;
    std::unique_ptr<ModifierMonitor> modifierMonitor_;
};

} // namespace zelmar
