#pragma once

// The Shortcuts actions: eight requests the system's Shortcuts application can make of the running
// application (hide, auto-hide or restore all palettes, show or auto-hide palettes by name, show,
// hide or toggle the Dock icon). Each runs on the main thread, reaches the application through the
// registration its delegate makes, waits up to 30 seconds for the application controller to have
// started, and then changes the model.
//
// - No registered application, or none ready in time: `ZelmarVekShortcutError` (unavailable).
// - A run cancelled by Shortcuts ends the wait at once and fails with CancellationError.
// - The count is that of the palettes a by-name action matched; 0 for the others.
// Main thread only.

#include "palette_model/palette_presentation.h"

#include "model/placement/palette_enumerations.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zelmar::app {

struct ZelmarVekShortcutAction {
    struct SetDockIconShown {
        bool shown = true;
        bool operator==(const SetDockIconShown&) const = default;
    };
    struct SetPalettePresentation {
        PalettePresentationMode mode = PalettePresentationMode::normal;
        bool operator==(const SetPalettePresentation&) const = default;
    };
    struct SetPaletteVisibility {
        PaletteVisibility visibility = PaletteVisibility::show;
        std::vector<std::string> names;
        bool operator==(const SetPaletteVisibility&) const = default;
    };
    struct ToggleDockIcon {
        bool operator==(const ToggleDockIcon&) const = default;
    };

    std::variant<SetDockIconShown, SetPalettePresentation, SetPaletteVisibility, ToggleDockIcon> value;

    bool operator==(const ZelmarVekShortcutAction&) const = default;
    // The case with its payload, for log lines: `setPaletteVisibility(autoHide, ["Work"])`.
    std::string description() const;
};

class ZelmarVekShortcutError : public std::exception {
public:
    enum class Kind { unavailable };
    const char* what() const noexcept override;
    Kind kind() const { return Kind::unavailable; }
};

// What the actions need of the running application; the application delegate implements it.
class ZelmarVekShortcutApplication {
public:
    virtual ~ZelmarVekShortcutApplication() = default;

    // Observed: true once the application controller has been built and started.
    virtual bool isReadyForShortcuts() const = 0;
    virtual void setDockIconShown(bool shown) = 0;
    // The stored global setting.
    virtual bool showsDockIcon() const = 0;
    virtual PalettePresentation& palettePresentation() = 0;
    // Sets the stored visibility of the palettes named (ignoring case); their number.
    virtual int setPaletteVisibility(PaletteVisibility visibility, const std::vector<std::string>& names) = 0;
};

// The one process-wide weak registration the delegate makes when it is created.
class ZelmarVekShortcutRegistration {
public:
    static ZelmarVekShortcutRegistration& shared();
    void registerApplication(std::weak_ptr<ZelmarVekShortcutApplication> application) {
        application_ = std::move(application);
    }
    std::shared_ptr<ZelmarVekShortcutApplication> application() const { return application_.lock(); }

private:
    std::weak_ptr<ZelmarVekShortcutApplication> application_;
};

inline constexpr std::chrono::seconds kShortcutReadinessLimit{30};

// The action executor.
Task<int> performShortcutAction(std::weak_ptr<ZelmarVekShortcutApplication> application, std::chrono::seconds timeLimit,
                                ZelmarVekShortcutAction action, Executor& mainExecutor, Clock& clock);

// The intents Shortcuts offers, with what each shows and asks.
struct ZelmarVekShortcutIntent {
    std::string identifier;
    std::string title;
    // "" when the platform's default summary is used.
    std::string parameterSummary;
    bool takesPaletteNames = false;
    // The App Shortcut: the phrase with "${applicationName}" where the name goes, its short title
    // and its system image.
    std::string phrase;
    std::string shortTitle;
    std::string systemImageName;

    // The action this intent performs with the names the user typed.
    ZelmarVekShortcutAction action(std::vector<std::string> paletteNames = {}) const;
};

const std::vector<ZelmarVekShortcutIntent>& zelmarVekShortcutIntents();

} // namespace zelmar::app
