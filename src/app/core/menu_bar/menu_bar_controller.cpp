/*
 * Ties one status item to three inputs: clicks, the observed presentation mode and the application
 * resigning active. `install` stores the state and hooks them up, and `stop` undoes it. A click
 * either is settled by `perform_` or leads through two posted turns to `showMenu`; a mode change
 * comes back through one posted turn to `refreshIcon`. Posted work holds the controller weakly and
 * carries the counter value it started with, and it does nothing once that counter has moved on.
 */
#include "app/core/menu_bar/menu_bar_controller.h"

#include "platform/windows/input_event.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar::app {

// Shared ownership is required: for an object that no `shared_ptr` owns, `weak_from_this` is empty
// and the handlers would do nothing.
std::shared_ptr<MenuBarController> MenuBarController::create(Environment environment, Executor& mainExecutor) {
    return std::shared_ptr<MenuBarController>(new MenuBarController(std::move(environment), mainExecutor));
}

MenuBarController::MenuBarController(Environment environment, Executor& mainExecutor)
    : environment_(std::move(environment)), mainExecutor_(mainExecutor) {}

const char* MenuBarController::imageName(PalettePresentationMode mode) {
    switch (mode) {
    case PalettePresentationMode::normal:
        return "MenuBarIcon";
    case PalettePresentationMode::hidden:
        return "MenuBarIconHidden";
    case PalettePresentationMode::autoHidden:
        return "MenuBarIconAutoHidden";
    }
    return "MenuBarIcon";
}

void MenuBarController::install(std::shared_ptr<platform::Menu> menu, PalettePresentation& presentation,
                                Perform perform) {
    if (statusItem_ || !environment_.statusBar) {
        return;
    }
    std::shared_ptr<platform::StatusItem> item = environment_.statusBar->addItem();
    // Nothing is stored before this check, so after a failure `isInstalled` stays false and a
    // later `install` can try again. An item that came without a button is handed back to the bar.
    if (!item || !item->button()) {
        Loggers::app.error("Could not create the menu bar status button");
        if (item) {
            environment_.statusBar->removeItem(*item);
        }
        return;
    }
    menu_ = std::move(menu);
    presentation_ = &presentation;
    perform_ = std::move(perform);
    statusItem_ = std::move(item);
    platform::StatusItemButton& button = *statusItem_->button();
    button.setAction(
        [weakSelf = weak_from_this()](const platform::StatusItemClick& click) {
            if (const auto self = weakSelf.lock()) {
                self->clicked(click);
            }
        },
        platform::StatusItemActionButtons{.left = true, .right = true});
    button.setAccessibilityLabel("Zelmar Vek");
    // The handler existed without anyone registering it, so a click on the item never gave a
    // menu-bar-only application its windows back; it is registered for as long as the item shows.
    if (environment_.observeDidResignActive) {
        resignActiveObservation_ = environment_.observeDidResignActive([weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock()) {
                self->applicationDidResignActive();
            }
        });
    }
    // Comes after the members are set, since it returns at once without `presentation_` or
    // `statusItem_`.
    refreshIcon();
}

void MenuBarController::updatePresentation(PalettePresentation& presentation) {
    if (presentation_ == &presentation) {
        return;
    }
    // A refresh already posted for the old presentation now fails its generation check; the call
    // below reads and tracks the new one.
    ++observationGeneration_;
    presentation_ = &presentation;
    refreshIcon();
}

void MenuBarController::refreshIcon() {
    if (!presentation_ || !statusItem_ || !statusItem_->button()) {
        return;
    }
    const std::uint64_t generation = observationGeneration_;
    // Reading the mode inside the tracker is what makes it observed. The change handler only
    // posts; the posted `refreshIcon` then reads the mode afresh and sets up tracking again for
    // the next change.
    auto [mode, handle] = withObservationTracking([this] { return presentation_->mode(); },
                                                  [this, weakSelf = weak_from_this(), generation] {
                                                      mainExecutor_.post([weakSelf, generation] {
                                                          const auto self = weakSelf.lock();
                                                          if (self && self->observationGeneration_ == generation) {
                                                              self->refreshIcon();
                                                          }
                                                      });
                                                  });
    // Kept before the image is looked up, so a missing image leaves the old icon in place while
    // later mode changes are still followed.
    iconTracking_ = std::move(handle);
    const std::string name = imageName(mode);
    std::optional<Image> image = environment_.image ? environment_.image(name) : std::nullopt;
    if (!image) {
        Loggers::app.error("Could not load menu bar image %{public}s", name);
        return;
    }
    statusItem_->button()->setImage(std::move(image));
}

void MenuBarController::clicked(const platform::StatusItemClick& click) {
    if (!statusItem_ || !menu_) {
        return;
    }
    // Counted for an Option-click too, so that click also cancels a menu still waiting. With
    // clicks numbered 4 and 5, the turn posted for 4 finds 5 and stops.
    const std::uint64_t generation = ++menuPresentationGeneration_;
    const Click current{click.modifierFlags, click.button == platform::StatusItemClick::Button::right};
    if (!current.isSecondary) {
        // The masked keys must match exactly: Option with Shift gives `autoHidden`, while a
        // further key that the mask lets through matches neither case and the menu opens. A right
        // click skips this step whatever keys are held.
        const std::uint64_t keys = current.modifiers & platform::ModifierFlags::keyMask;
        std::optional<PalettePresentationMode> mode;
        if (keys == platform::ModifierFlags::option) {
            mode = PalettePresentationMode::hidden;
        } else if (keys == (platform::ModifierFlags::option | platform::ModifierFlags::shift)) {
            mode = PalettePresentationMode::autoHidden;
        }
        // A false result falls through, so the click then opens the menu like a plain one.
        if (mode && perform_ && perform_(*mode)) {
            return;
        }
    }
    // Two turns, as the platform's asynchronous dispatch and then its run-loop request: a click
    // that arrives in between replaces this one.
    mainExecutor_.post([weakSelf = weak_from_this(), generation] {
        const auto self = weakSelf.lock();
        if (!self || self->menuPresentationGeneration_ != generation) {
            return;
        }
        self->mainExecutor_.post([weakSelf, generation] {
            if (const auto self = weakSelf.lock()) {
                self->showMenu(generation);
            }
        });
    });
}

void MenuBarController::showMenu(std::uint64_t generation) {
    if (menuPresentationGeneration_ != generation || !statusItem_ || !menu_) {
        return;
    }
    statusItem_->setMenu(menu_);
    if (environment_.presentMenu) {
        environment_.presentMenu(*statusItem_);
    } else if (statusItem_->button()) {
        statusItem_->button()->performClick();
    }
    // Showing the menu can run a command that calls `stop`, which empties `statusItem_`, hence the
    // second check. The menu stays attached only for the presentation.
    if (statusItem_) {
        statusItem_->setMenu(nullptr);
    }
}

void MenuBarController::stop() {
    // Both counters only rise and are not reset, so work posted before a stop cannot match after a
    // later `install`.
    ++menuPresentationGeneration_;
    ++observationGeneration_;
    iconTracking_ = {};
    resignActiveObservation_.reset();
    if (statusItem_ && environment_.statusBar) {
        environment_.statusBar->removeItem(*statusItem_);
    }
    statusItem_.reset();
    menu_.reset();
    presentation_ = nullptr;
    perform_ = nullptr;
}

void MenuBarController::applicationDidResignActive() {
    if (!statusItem_ || !environment_.buttonWindowFrame || !environment_.activationContext) {
        return;
    }
    const std::optional<Rect> windowFrame = environment_.buttonWindowFrame();
    if (!windowFrame) {
        return;
    }
    const ActivationContext context = environment_.activationContext();
    // Left or right counts, other buttons do not: 0b110 leaves 0b10 and passes, 0b100 leaves 0.
    const bool buttonDown = (context.pressedMouseButtons & 0b11U) != 0;
    const bool commandHeld = (context.modifiers & platform::ModifierFlags::command) != 0;
    if (context.policy == ActivationPolicy::accessory && buttonDown && !commandHeld &&
        windowFrame->contains(context.mouseLocation) && environment_.restoreActivation) {
        environment_.restoreActivation();
    }
}

} // namespace zelmar::app
