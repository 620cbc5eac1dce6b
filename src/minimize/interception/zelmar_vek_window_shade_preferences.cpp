/*
 * Turns a property-list snapshot into a policy of allowed gestures and tells listeners when that
 * policy changes. Enabling registers an observer and reads at once; a later change notice goes
 * through the caller's scheduler to refresh(), which takes a snapshot, parses it and hands the
 * result to setPolicy(). The parsers work down from the snapshot to single values and pass a
 * dotted path along for the log. An allowed gesture is one that stays a plain minimize, so
 * settings that cannot be read lead towards none(), and a disabled or excluding program towards
 * all().
 */
#include "minimize/interception/zelmar_vek_window_shade_preferences.h"

#include "foundation/logging/loggers.h"

#include <cmath>
#include <string>
#include <vector>

namespace zelmar {

namespace {

namespace Compatibility = ZelmarVekMinimizationCompatibility;
using Compatibility::Gestures;
using Compatibility::KeyboardShortcut;
using Compatibility::Policy;

// The snapshot loops over this list, while setEnabled() picks its elements by index and
// parsePolicy() spells the keys out, so a new key has to be added in all three places.
constexpr const char* kTopLevelKeys[] = {"Enabled", "DefaultSettings", "Applications"};

const PlistValue* member(const PlistValue& dictionary, std::string_view key) {
    return dictionary.find(key);
}

void notADictionary(const std::string& path) {
    Loggers::windows.error("WindowShade Redux preference %{public}s is not a dictionary", path);
}

// Has three outcomes: the default for a missing value, the Boolean itself, and nullopt for another
// type. Callers must keep nullopt apart from false, because "unreadable" and "off" often lead to
// opposite results.
std::optional<bool> parseBoolean(const PlistValue* value, bool defaultValue, const std::string& path) {
    if (!value) {
        return defaultValue;
    }
    if (value->isBoolean()) {
        return value->asBool();
    }
    Loggers::windows.error("WindowShade Redux preference %{public}s is not a Boolean", path);
    return std::nullopt;
}

// Whether the gesture stays a plain minimize.
bool parseAction(const PlistValue* value, const char* defaultText, const std::string& path) {
    // A missing action takes the caller's default: "Minimize" for events, which gives true, and
    // "WindowShade" for hotkeys, which gives false.
    std::string action = defaultText;
    if (value) {
        if (!value->isString()) {
            Loggers::windows.error("WindowShade Redux preference %{public}s is not a string", path);
            return false;
        }
        action = *value->asString();
    }
    if (action == "Minimize") {
        return true;
    }
    // These actions are valid but claim the gesture, so they answer false without a log line. The
    // match is exact: "minimize" in lower case is logged as unknown and also answers false.
    for (const char* known : {"WindowShade", "MIP", "HideApplication", "FOT", "DoNothing"}) {
        if (action == known) {
            return false;
        }
    }
    Loggers::windows.error("WindowShade Redux preference %{public}s has an unknown value %{public}s", path, action);
    return false;
}

bool parseEvent(const PlistValue* value, const std::string& path) {
    if (!value) {
        return true;
    }
    if (!value->isDictionary()) {
        notADictionary(path);
        return false;
    }
    const std::optional<bool> enabled = parseBoolean(member(*value, "Enabled"), true, path + ".Enabled");
    if (!enabled) {
        return false;
    }
    // A disabled event is not claimed, so the gesture stays a plain minimize whatever its Action
    // says.
    if (!*enabled) {
        return true;
    }
    return parseAction(member(*value, "Action"), "Minimize", path + ".Action");
}

std::optional<std::int64_t> keyCode(const PlistValue* value) {
    // A Boolean is refused before the numeric checks, so that true cannot turn into key code 1.
    if (!value || value->isBoolean() || !(value->isInteger() || value->isReal())) {
        return std::nullopt;
    }
    const std::optional<double> number = value->asNumber();
    // The checks come before the cast, which is undefined for NaN or values out of range. 46 and
    // 46.0 give 46; 46.5, -1 and 65536 give nullopt.
    if (!number || !std::isfinite(*number) || *number < 0 || *number > 65535 || std::trunc(*number) != *number) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

// No list when a modifier is unreadable: then nothing of the scope's hotkeys can be trusted.
std::optional<std::vector<KeyboardShortcut>> parseHotkeys(const PlistValue* value, const std::string& path) {
    // An empty list means no hotkeys, whereas nullopt means they could not be read;
    // parseSettings() denies Command-M only for the latter.
    if (!value) {
        return std::vector<KeyboardShortcut>{};
    }
    if (!value->isArray()) {
        Loggers::windows.error("WindowShade Redux preference %{public}s is not an array", path);
        return std::nullopt;
    }
    std::vector<KeyboardShortcut> shortcuts;
    const PlistArray& hotkeys = *value->asArray();
    for (std::size_t index = 0; index < hotkeys.size(); ++index) {
        const PlistValue& hotkey = hotkeys[index];
        const std::string element = path + "[" + std::to_string(index) + "]";
        if (!hotkey.isDictionary()) {
            notADictionary(element);
            continue;
        }
        const std::optional<bool> enabled = parseBoolean(member(hotkey, "Enabled"), true, element + ".Enabled");
        // Only a readable false drops the entry. A mistyped Enabled is nullopt, which does not
        // equal false, so the entry stays and is later recorded as not allowing minimization.
        if (enabled == false) {
            continue;
        }
        const std::optional<std::int64_t> code = keyCode(member(hotkey, "KeyCode"));
        const PlistValue* label = member(hotkey, "Label");
        if (!code || !label || !label->isString()) {
            Loggers::windows.error("WindowShade Redux preference %{public}s has an invalid key code or label", element);
            continue;
        }
        // Modifiers are read one after another, and reading stops as soon as the entry is ruled
        // out. With Command false, a mistyped Option is never looked at and so does not void the
        // whole list.
        const std::optional<bool> command = parseBoolean(member(hotkey, "Command"), false, element + ".Command");
        if (!command) {
            return std::nullopt;
        }
        if (!*command) {
            continue;
        }
        const std::optional<bool> control = parseBoolean(member(hotkey, "Control"), false, element + ".Control");
        if (!control) {
            return std::nullopt;
        }
        const std::optional<bool> shift = parseBoolean(member(hotkey, "Shift"), false, element + ".Shift");
        if (!shift) {
            return std::nullopt;
        }
        // Only Command alone and Command with Option are recorded; a hotkey that also needs
        // Control or Shift is left out.
        if (*control || *shift) {
            continue;
        }
        const std::optional<bool> option = parseBoolean(member(hotkey, "Option"), false, element + ".Option");
        if (!option) {
            return std::nullopt;
        }
        // A mistyped Enabled ends the test before Action is read. For example, KeyCode 46 with
        // Command true, a label and no Action becomes {46, kCommand, false}, since the default
        // action is not a minimize.
        const bool allowsMinimization =
            enabled.has_value() && parseAction(member(hotkey, "Action"), "WindowShade", element + ".Action");
        shortcuts.push_back(
            {*code, *option ? Compatibility::kCommandOption : Compatibility::kCommand, allowsMinimization});
    }
    return shortcuts;
}

Gestures parseSettings(const PlistValue* value, const std::string& path) {
    if (!value) {
        return Gestures::all();
    }
    if (!value->isDictionary()) {
        notADictionary(path);
        return Gestures::none();
    }
    // Stands in for a missing Events dictionary, so that both lookups below run and find nothing.
    // It is static because `events` keeps its address.
    static const PlistValue kNoEvents = PlistValue::dictionary();
    const PlistValue* events = member(*value, "Events");
    if (events && !events->isDictionary()) {
        Loggers::windows.error("WindowShade Redux preference %{public}s.Events is not a dictionary", path);
        return Gestures::none();
    }
    if (!events) {
        events = &kNoEvents;
    }
    const std::optional<std::vector<KeyboardShortcut>> hotkeys =
        parseHotkeys(member(*value, "Hotkeys"), path + ".Hotkeys");
    // Unreadable hotkeys deny Command-M whatever CmdM says, because one of them might claim that
    // shortcut. The minimize button does not depend on hotkeys and is judged separately.
    const bool commandM = hotkeys && parseEvent(member(*events, "CmdM"), path + ".Events.CmdM");
    const bool minimizeButton = parseEvent(member(*events, "MinimizeButton"), path + ".Events.MinimizeButton");
    return Gestures(commandM, minimizeButton, hotkeys.value_or(std::vector<KeyboardShortcut>{}));
}

} // namespace

Policy ZelmarVekWindowShadePreferences::parsePolicy(const PlistDictionary& snapshot) {
    const std::optional<bool> enabled = parseBoolean(snapshot.find("Enabled"), true, "Enabled");
    if (!enabled) {
        return Policy::none();
    }
    // A program that is switched off claims nothing, so the remaining keys are not parsed.
    if (!*enabled) {
        return Policy::all();
    }
    Policy policy{parseSettings(snapshot.find("DefaultSettings"), "DefaultSettings"), {}};
    const PlistValue* applications = snapshot.find("Applications");
    if (!applications) {
        return policy;
    }
    // Without readable overrides there is no telling which applications differ from the defaults,
    // so the default gestures parsed above are given up too.
    if (!applications->isDictionary()) {
        Loggers::windows.error("WindowShade Redux Applications preference is not a dictionary");
        return Policy::none();
    }
    for (const auto& [key, value] : *applications->asDictionary()) {
        const std::string path = "Applications." + key.str();
        // Starting from none() covers both failures below: an entry that is no dictionary and an
        // Excluded that is no Boolean.
        Gestures gestures = Gestures::none();
        if (!value.isDictionary()) {
            notADictionary(path);
        } else if (const std::optional<bool> excluded =
                       parseBoolean(member(value, "Excluded"), false, path + ".Excluded")) {
            // An excluded application is left alone by the other program, so all gestures are
            // allowed. Otherwise the entry is parsed on its own: a key missing here takes the
            // fixed default, not the value in DefaultSettings.
            gestures = *excluded ? Gestures::all() : parseSettings(&value, path);
        }
        policy.applicationOverrides.insert_or_assign(key.str(), gestures);
    }
    return policy;
}

std::optional<PlistDictionary>
ZelmarVekWindowShadePreferences::readDefaultsSnapshot(const platform::PreferenceDomain* suite) {
    if (!suite) {
        return std::nullopt;
    }
    std::vector<PlistDictionary::Entry> entries;
    for (const char* key : kTopLevelKeys) {
        // Missing keys are left out instead of failing the read. An empty domain thus gives an
        // empty dictionary, which parsePolicy() turns into all gestures allowed with no overrides;
        // only an absent suite gives nullopt.
        if (std::optional<PlistValue> value = suite->copyValue(key)) {
            entries.emplace_back(std::string_view(key), std::move(*value));
        }
    }
    return PlistDictionary::fromEntries(std::move(entries));
}

std::shared_ptr<ZelmarVekWindowShadePreferences>
ZelmarVekWindowShadePreferences::create(std::shared_ptr<platform::PreferenceDomain> suite, Executor& executor,
                                        ScheduleChange scheduleChange, ReadSnapshot readSnapshot) {
    // The constructor is private, which rules out std::make_shared. The object has to live in a
    // shared_ptr because setEnabled() calls weak_from_this().
    return std::shared_ptr<ZelmarVekWindowShadePreferences>(new ZelmarVekWindowShadePreferences(
        std::move(suite), executor, std::move(scheduleChange), std::move(readSnapshot)));
}

ZelmarVekWindowShadePreferences::ZelmarVekWindowShadePreferences(std::shared_ptr<platform::PreferenceDomain> suite,
                                                                 Executor& executor, ScheduleChange scheduleChange,
                                                                 ReadSnapshot readSnapshot)
    : suite_(std::move(suite)), executor_(executor), scheduleChange_(std::move(scheduleChange)),
      readSnapshot_(std::move(readSnapshot)) {
    if (!readSnapshot_) {
        // Captures the suite and not `this`, so the stored function does not refer back to the
        // object that holds it.
        readSnapshot_ = [suite = suite_] { return readDefaultsSnapshot(suite.get()); };
    }
}

void ZelmarVekWindowShadePreferences::setEnabled(bool enabled) {
    // A repeated call must not register a second observer or begin a new period.
    if (enabled == isEnabled_) {
        return;
    }
    isEnabled_ = enabled;
    // Each switch begins a new period. If a re-read is scheduled and the reader goes off and on
    // before it runs, isEnabled_ is true again but the identifier differs, so the old work does
    // nothing.
    observationID_ = Uuid::random();
    if (!enabled) {
        // The observer goes before the policy is reset, so listeners told by setPolicy() find the
        // reader fully disabled.
        observer_ = {};
        setPolicy(Policy::none());
        return;
    }
    if (suite_) {
        // The object holds the observer, so a strong capture would keep it alive through its own
        // callback. The pointer is locked twice because the object can go between the notice and
        // the scheduled work.
        const std::weak_ptr<ZelmarVekWindowShadePreferences> weak = weak_from_this();
        const Uuid period = observationID_;
        observer_ = suite_->observe({kTopLevelKeys[0], kTopLevelKeys[1], kTopLevelKeys[2]}, {}, executor_,
                                    [weak, period](const platform::PreferenceChange&) {
                                        const auto self = weak.lock();
                                        if (!self) {
                                            return;
                                        }
                                        self->scheduleChange_([weak, period] {
                                            const auto reader = weak.lock();
                                            if (reader && reader->isEnabled_ && reader->observationID_ == period) {
                                                reader->refresh();
                                            }
                                        });
                                    });
    }
    // Reading after the observer is registered means that a change between the two steps still
    // leads to another read. This also runs without a suite, when the caller may have supplied its
    // own snapshot function.
    refresh();
}

void ZelmarVekWindowShadePreferences::refresh() {
    if (!isEnabled_) {
        return;
    }
    const std::optional<PlistDictionary> snapshot = readSnapshot_();
    // A failed read replaces the last good policy with none(); older settings are not kept.
    if (!snapshot) {
        Loggers::windows.error("Could not read WindowShade Redux preferences");
        setPolicy(Policy::none());
        return;
    }
    setPolicy(parsePolicy(*snapshot));
}

void ZelmarVekWindowShadePreferences::setPolicy(Policy policy) {
    if (policy == policy_) {
        return;
    }
    // Stored before the signal, so a listener that calls policy() sees the new value.
    policy_ = std::move(policy);
    changed_.emit();
}

} // namespace zelmar
