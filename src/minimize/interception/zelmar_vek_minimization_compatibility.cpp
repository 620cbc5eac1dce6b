#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar::ZelmarVekMinimizationCompatibility {

namespace {

// The same utility: equal as given, or equal once both are lowercased.
bool sameIdentifier(const std::string& lhs, const std::string& rhs) {
    return lhs == rhs || lowercased(lhs) == lowercased(rhs);
}

template <typename Test> bool anyGestures(const Policy& policy, Test test) {
    return test(policy.defaultGestures) ||
           std::any_of(policy.applicationOverrides.begin(), policy.applicationOverrides.end(),
                       [&](const auto& entry) { return test(entry.second); });
}

} // namespace

Gestures::Gestures(bool commandM, bool minimizeButton, const std::vector<KeyboardShortcut>& shortcuts)
    : commandM_(commandM), minimizeButton_(minimizeButton) {
    for (const KeyboardShortcut& shortcut : shortcuts) {
        if (shortcut.modifiers != kCommand && shortcut.modifiers != kCommandOption) {
            continue;
        }
        const bool seen = std::any_of(keyboardShortcuts_.begin(), keyboardShortcuts_.end(), [&](const auto& kept) {
            return kept.keyCode == shortcut.keyCode && kept.modifiers == shortcut.modifiers;
        });
        if (!seen) {
            keyboardShortcuts_.push_back(shortcut);
        }
    }
}

const Gestures& Gestures::all() {
    static const Gestures gestures(true, true, {});
    return gestures;
}

const Gestures& Gestures::none() {
    static const Gestures gestures(false, false, {});
    return gestures;
}

const Policy& Policy::all() {
    static const Policy policy{Gestures::all(), {}};
    return policy;
}

const Policy& Policy::none() {
    static const Policy policy{Gestures::none(), {}};
    return policy;
}

const Gestures& Policy::gestures(const std::optional<std::string>& bundleIdentifier) const {
    if (bundleIdentifier) {
        if (const auto found = applicationOverrides.find(*bundleIdentifier); found != applicationOverrides.end()) {
            return found->second;
        }
    }
    return defaultGestures;
}

bool Policy::allowsAnyMinimization() const {
    return anyGestures(*this, [](const Gestures& gestures) {
        return gestures.commandM() || gestures.minimizeButton() ||
               std::any_of(gestures.keyboardShortcuts().begin(), gestures.keyboardShortcuts().end(),
                           [](const KeyboardShortcut& shortcut) {
                               return shortcut.modifiers == kCommandOption && shortcut.allowsMinimization;
                           });
    });
}

bool Policy::claimsAnyGesture() const {
    return anyGestures(*this, [](const Gestures& gestures) {
        return !gestures.commandM() || !gestures.minimizeButton() ||
               std::any_of(gestures.keyboardShortcuts().begin(), gestures.keyboardShortcuts().end(),
                           [](const KeyboardShortcut& shortcut) { return !shortcut.allowsMinimization; });
    });
}

const std::vector<Application>& knownApplications() {
    static const std::vector<Application> applications{{kWindowShadeReduxBundleIdentifier, "WindowShade Redux"}};
    return applications;
}

std::vector<Application> runningApplications(const std::vector<RunningProcess>& processes) {
    std::vector<Application> running;
    for (const Application& application : knownApplications()) {
        const std::string wanted = lowercased(application.bundleIdentifier);
        const bool isRunning = std::any_of(processes.begin(), processes.end(), [&](const RunningProcess& process) {
            return !process.isTerminated && process.bundleIdentifier && lowercased(*process.bundleIdentifier) == wanted;
        });
        if (isRunning) {
            running.push_back(application);
        }
    }
    return running;
}

Policy effectivePolicy(const std::vector<Application>& running, const Policy& utilityPolicy) {
    if (running.empty()) {
        return Policy::all();
    }
    const bool unknownUtility = std::any_of(running.begin(), running.end(), [](const Application& application) {
        return !sameIdentifier(application.bundleIdentifier, kWindowShadeReduxBundleIdentifier);
    });
    return unknownUtility ? Policy::none() : utilityPolicy;
}

std::optional<std::string> statusMessage(const std::vector<Application>& running, const Policy& utilityPolicy) {
    std::string names;
    for (const Application& application : running) {
        const bool isWindowShade = sameIdentifier(application.bundleIdentifier, kWindowShadeReduxBundleIdentifier);
        if (isWindowShade && !utilityPolicy.claimsAnyGesture()) {
            continue;
        }
        names += (names.empty() ? "" : ", ") + application.displayName;
    }
    if (names.empty()) {
        return std::nullopt;
    }
    const char* prefix = effectivePolicy(running, utilityPolicy).allowsAnyMinimization()
                             ? "Some window gestures are handled by "
                             : "Minimize gestures are handled by ";
    return prefix + names + ". Windows minimized to the Dock still appear here.";
}

} // namespace zelmar::ZelmarVekMinimizationCompatibility
