#pragma once

// ZelmarVekMinimizationCompatibility: which minimize gestures still mean a plain minimize, by default
// and per application, so that the event tap may take them over, and which another window utility
// claims, so that they pass untouched; the known conflicting utilities, the policy in force while
// they run, and the sentence the minimized-windows settings show about them.
//
// - `Gestures` keeps only Command (0x100000) and Command-Option (0x180000) shortcuts, the first of
//   each key code and modifier pair, in input order.
// - An application with an entry in `applicationOverrides` uses it instead of the defaults, as a
//   whole; entries are found by bundle identifier exactly as given.
// Pure values; any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

namespace ZelmarVekMinimizationCompatibility {

inline constexpr std::uint64_t kCommand = 0x100000;
inline constexpr std::uint64_t kCommandOption = 0x180000;
inline constexpr const char* kWindowShadeReduxBundleIdentifier = "com.totallynotmalicious.WindowShadeRedux";

struct KeyboardShortcut {
    std::int64_t keyCode = 0;
    std::uint64_t modifiers = 0;
    bool allowsMinimization = false;

    bool operator==(const KeyboardShortcut&) const = default;
};

class Gestures {
public:
    Gestures(bool commandM, bool minimizeButton, const std::vector<KeyboardShortcut>& shortcuts);
    static const Gestures& all();
    static const Gestures& none();

    bool commandM() const { return commandM_; }
    bool minimizeButton() const { return minimizeButton_; }
    const std::vector<KeyboardShortcut>& keyboardShortcuts() const { return keyboardShortcuts_; }

    bool operator==(const Gestures&) const = default;

private:
    bool commandM_;
    bool minimizeButton_;
    std::vector<KeyboardShortcut> keyboardShortcuts_;
};

struct Policy {
    Gestures defaultGestures = Gestures::all();
    std::map<std::string, Gestures> applicationOverrides;

    static const Policy& all();
    static const Policy& none();

    // The gestures of an application with `bundleIdentifier` (none: the defaults).
    const Gestures& gestures(const std::optional<std::string>& bundleIdentifier) const;
    // Whether any gesture anywhere may still be intercepted (Command-only shortcuts do not count).
    bool allowsAnyMinimization() const;
    // Whether the utility claims any gesture anywhere (Command-only shortcuts count).
    bool claimsAnyGesture() const;

    bool operator==(const Policy&) const = default;
};

struct Application {
    std::string bundleIdentifier;
    std::string displayName;

    bool operator==(const Application&) const = default;
};

const std::vector<Application>& knownApplications();

struct RunningProcess {
    std::optional<std::string> bundleIdentifier;
    bool isTerminated = false;
};

// The known utilities among `processes`, in table order, each once.
std::vector<Application> runningApplications(const std::vector<RunningProcess>& processes);
Policy effectivePolicy(const std::vector<Application>& running, const Policy& utilityPolicy);
std::optional<std::string> statusMessage(const std::vector<Application>& running, const Policy& utilityPolicy);

} // namespace ZelmarVekMinimizationCompatibility

} // namespace zelmar
