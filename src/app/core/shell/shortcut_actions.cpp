/*
 * Maps shortcut intents to actions and carries them out once the application is ready. An intent's
 * identifier selects an action value, and performShortcutAction waits for readiness up to a
 * deadline, then hands the action to perform. The application is held weakly during the wait and
 * locked again afterwards. The coroutine ends with perform's result, a shortcut error when the
 * application is absent or not ready in time, or a cancellation error, and each failure is logged
 * with the action's description.
 */
#include "app/core/shell/shortcut_actions.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observed_condition_waiter.h"

#include <fmt/format.h>

namespace zelmar::app {

namespace {

const char* modeName(PalettePresentationMode mode) {
    switch (mode) {
    case PalettePresentationMode::normal:
        return "normal";
    case PalettePresentationMode::hidden:
        return "hidden";
    case PalettePresentationMode::autoHidden:
        return "autoHidden";
    }
    // Reached for a value outside the listed modes, since the switch has no default.
    return "normal";
}

// Visitor with one overload per action kind. A new kind without an overload here fails to compile,
// whereas perform would treat it as a toggle.
struct Describe {
    std::string operator()(const ZelmarVekShortcutAction::SetDockIconShown& action) const {
        return fmt::format("setDockIconShown({})", action.shown);
    }
    std::string operator()(const ZelmarVekShortcutAction::SetPalettePresentation& action) const {
        return fmt::format("setPalettePresentation({})", modeName(action.mode));
    }
    std::string operator()(const ZelmarVekShortcutAction::SetPaletteVisibility& action) const {
        std::vector<std::string> quoted;
        for (const std::string& name : action.names) {
            quoted.push_back("\"" + name + "\"");
        }
        // For the names Mail and Work this gives setPaletteVisibility(show, ["Mail", "Work"]).
        return fmt::format("setPaletteVisibility({}, [{}])",
                           action.visibility == PaletteVisibility::show ? "show" : "autoHide", fmt::join(quoted, ", "));
    }
    std::string operator()(const ZelmarVekShortcutAction::ToggleDockIcon&) const { return "toggleDockIcon"; }
};

// Passes on the result of setPaletteVisibility; the other actions return 0.
int perform(ZelmarVekShortcutApplication& application, const ZelmarVekShortcutAction& action) {
    if (const auto* shown = std::get_if<ZelmarVekShortcutAction::SetDockIconShown>(&action.value)) {
        application.setDockIconShown(shown->shown);
    } else if (const auto* presentation = std::get_if<ZelmarVekShortcutAction::SetPalettePresentation>(&action.value)) {
        // setMode is skipped when the mode is already in force.
        if (application.palettePresentation().mode() != presentation->mode) {
            application.palettePresentation().setMode(presentation->mode);
        }
    } else if (const auto* visibility = std::get_if<ZelmarVekShortcutAction::SetPaletteVisibility>(&action.value)) {
        return application.setPaletteVisibility(visibility->visibility, visibility->names);
    } else {
        // The remaining case is the toggle, which inverts the state read at this moment.
        application.setDockIconShown(!application.showsDockIcon());
    }
    return 0;
}

// The deadline is copied into the coroutine, but the clock stays a reference and must outlive the
// sleep.
Task<void> sleepOnClock(Clock& clock, ContinuousInstant deadline) {
    co_await sleepUntil(clock, deadline);
}

} // namespace

std::string ZelmarVekShortcutAction::description() const {
    return std::visit(Describe{}, value);
}

const char* ZelmarVekShortcutError::what() const noexcept {
    // A fixed literal, so nothing can throw in this noexcept method. Both rejections in
    // performShortcutAction show this text, and the log tells them apart.
    return "Zelmar Vek can't do this right now. Open Zelmar Vek to finish setting it up, then try again.";
}

ZelmarVekShortcutRegistration& ZelmarVekShortcutRegistration::shared() {
    // Constructed on first use and shared by the whole process; the language makes this
    // initialisation thread-safe.
    static ZelmarVekShortcutRegistration registration;
    return registration;
}

// The weak pointer, time limit and action are taken by value, so the coroutine owns them across
// its suspension. The executor and the clock are references and must outlive the task.
Task<int> performShortcutAction(std::weak_ptr<ZelmarVekShortcutApplication> application, std::chrono::seconds timeLimit,
                                ZelmarVekShortcutAction action, Executor& mainExecutor, Clock& clock) {
    const std::string description = action.description();
    bool cancelled = currentTaskIsCancelled();
    // A task cancelled before it starts skips the registration check and goes straight to the
    // cancellation exit.
    if (!cancelled) {
        std::shared_ptr<ZelmarVekShortcutApplication> registered = application.lock();
        // An application that is not registered is refused at once, without using up the time
        // limit.
        if (!registered) {
            Loggers::app.error("Rejected the Shortcuts action %{public}s because the application is not registered",
                               description);
            throw ZelmarVekShortcutError();
        }
        // One absolute instant serves both the waiter and its sleep, so repeated checks do not
        // extend the limit. A call at 100 s with a limit of 5 s expires at 105 s.
        const ContinuousInstant deadline = clock.continuousNow() + timeLimit;
        // The waiter reads the flag through a weak reference: the application may go while it waits.
        auto condition = [application] {
            const auto current = application.lock();
            return current && current->isReadyForShortcuts();
        };
        auto waiter = ObservedConditionWaiter::create(
            condition, deadline, [&clock] { return clock.continuousNow(); }, mainExecutor);
        // Releases the strong reference before suspending; otherwise the wait itself would keep
        // the application alive.
        registered.reset();
        const ObservedConditionWaiter::SleepUntilDeadline sleep = [&clock](ContinuousInstant until) {
            return sleepOnClock(clock, until);
        };
        const bool ready =
            co_await ObservedConditionWaiter::waitCancellably(waiter, sleep) && !currentTaskIsCancelled();
        // Read again after the wait so that cancellation takes precedence over both readiness and
        // timeout, and is not reported as an application that failed to become ready.
        cancelled = currentTaskIsCancelled();
        if (!cancelled) {
            // The application may have gone during the wait, even if it had become ready. The new
            // strong reference keeps it alive while perform runs.
            registered = application.lock();
            if (!ready || !registered) {
                Loggers::app.error(
                    "Rejected the Shortcuts action %{public}s because the application did not become ready within "
                    "%{public}ld seconds",
                    description, static_cast<long>(timeLimit.count()));
                throw ZelmarVekShortcutError();
            }
            co_return perform(*registered, action);
        }
    }
    // Shared exit for cancellation before the wait and during it.
    Loggers::app.info("Cancelled the Shortcuts action %{public}s", description);
    throw CancellationError();
}

// The names are used by the two by-name intents and ignored by the others.
ZelmarVekShortcutAction ZelmarVekShortcutIntent::action(std::vector<std::string> paletteNames) const {
    using Action = ZelmarVekShortcutAction;
    if (identifier == "HideAllPalettesIntent") {
        return {Action::SetPalettePresentation{PalettePresentationMode::hidden}};
    }
    if (identifier == "AutoHideAllPalettesIntent") {
        return {Action::SetPalettePresentation{PalettePresentationMode::autoHidden}};
    }
    if (identifier == "RestorePaletteVisibilityIntent") {
        return {Action::SetPalettePresentation{PalettePresentationMode::normal}};
    }
    if (identifier == "ShowPalettesIntent") {
        return {Action::SetPaletteVisibility{PaletteVisibility::show, std::move(paletteNames)}};
    }
    if (identifier == "AutoHidePalettesIntent") {
        return {Action::SetPaletteVisibility{PaletteVisibility::autoHide, std::move(paletteNames)}};
    }
    if (identifier == "ShowDockIconIntent") {
        return {Action::SetDockIconShown{true}};
    }
    if (identifier == "HideDockIconIntent") {
        return {Action::SetDockIconShown{false}};
    }
    // The toggle intent has no branch of its own, and an unknown identifier ends here too. A new
    // intent therefore needs a branch above, or it will toggle the Dock icon.
    return {Action::ToggleDockIcon{}};
}

const std::vector<ZelmarVekShortcutIntent>& zelmarVekShortcutIntents() {
    // The identifiers must match the strings compared in ZelmarVekShortcutIntent::action. The two
    // entries marked true are the ones whose action takes palette names. The ${...} placeholders
    // are plain text here and are not filled in by this code.
    static const std::vector<ZelmarVekShortcutIntent> intents{
        {"HideAllPalettesIntent", "Hide All Palettes", "", false, "Hide all palettes in ${applicationName}",
         "Hide All Palettes", "eye.slash"},
        {"AutoHideAllPalettesIntent", "Auto-Hide All Palettes", "", false,
         "Auto-hide all palettes in ${applicationName}", "Auto-Hide All Palettes", "eye.trianglebadge.exclamationmark"},
        {"RestorePaletteVisibilityIntent", "Restore Palette Visibility", "", false,
         "Restore palette visibility in ${applicationName}", "Restore Palette Visibility", "eye"},
        {"ShowPalettesIntent", "Show Palettes (By Name)", "Show palettes named ${paletteNames}", true,
         "Show named palettes in ${applicationName}", "Show Palettes", "eye"},
        {"AutoHidePalettesIntent", "Auto-Hide Palettes (By Name)", "Auto-hide palettes named ${paletteNames}", true,
         "Auto-hide named palettes in ${applicationName}", "Auto-Hide Palettes", "eye.trianglebadge.exclamationmark"},
        {"ToggleDockIconIntent", "Toggle Dock Icon", "", false, "Toggle the ${applicationName} Dock icon",
         "Toggle Dock Icon", "dock.rectangle"},
        {"ShowDockIconIntent", "Show Dock Icon", "", false, "Show the ${applicationName} Dock icon", "Show Dock Icon",
         "dock.rectangle"},
        {"HideDockIconIntent", "Hide Dock Icon", "", false, "Hide the ${applicationName} Dock icon", "Hide Dock Icon",
         "dock.rectangle"},
    };
    return intents;
}

} // namespace zelmar::app
