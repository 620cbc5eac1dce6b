/*
 * Keeps one Run, a snapshot of the running Dock's live settings tagged with its pid, and answers
 * reads and writes from it. Access goes through run(), which takes a new snapshot from the stored
 * domain when the pid has changed. The setters look up a forced failure, ask takes whether to
 * accept the value, apply it, and end in finishSetter. Tile size, edge and auto-hide are passed on
 * to WorldDock, while effect, pinning and preference entries live in the Run. Forced failures,
 * ignored setters and replaced readings are held outside the Run, so a new run does not clear
 * them.
 */
#include "platform/sim/dock/world_dock_live.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/world.h"

#include <cmath>

namespace zelmar::platform::sim {

namespace {

constexpr std::string_view kDockIdentifier = "com.apple.dock";

// A missing value, one that is not a string and an unknown name all give 1, so "genie" needs no
// branch of its own.
std::int32_t effectCode(const PlistValue* value) {
    const std::string* name = value ? value->asString() : nullptr;
    if (name && *name == "scale") {
        return 2;
    }
    if (name && *name == "suck") {
        return 3;
    }
    return 1;
}

} // namespace

// Status 0 erases the entry because failure() takes the mere presence of one as a failure.
void WorldDockLive::failStatus(const std::string& name, Status status) {
    if (status == 0) {
        failures_.erase(name);
    } else {
        failures_.insert_or_assign(name, status);
    }
}

void WorldDockLive::ignoreSetter(const std::string& name, bool ignores) {
    if (ignores) {
        ignoring_.insert(name);
    } else {
        ignoring_.erase(name);
    }
}

// An empty value is stored and not erased: copyPreferences reads an entry without a value as
// "leave this key out", and no entry at all as "report the Dock's own value".
void WorldDockLive::setPreferenceEntry(const std::string& key, std::optional<PlistValue> value) {
    entryOverrides_.insert_or_assign(key, std::move(value));
}

// Builds a Run without touching run_, so callers can compare the domain with the live state or
// copy single settings from it. Pinning and the two tile sizes keep their defaults, since none of
// them is read from the domain here.
WorldDockLive::Run WorldDockLive::runOf(const PlistDictionary& domain) const {
    Run fresh;
    fresh.pid = dock_.pid();
    fresh.effect = effectCode(domain.find("mineffect"));
    const PlistValue* speed = domain.find("genie-speed");
    // Booleans are turned away first, so a stored false cannot pass for a speed of 0. A value
    // without a number does not equal 0.0 either.
    fresh.instantEffect = speed && !speed->isBoolean() && speed->asNumber() == 0.0;
    const PlistValue* delay = domain.find("autohide-delay");
    const std::optional<double> seconds = delay && !delay->isBoolean() ? delay->asNumber() : std::nullopt;
    // The delay passes through single precision, so 0.15 is kept as about 0.150000006. Stored and
    // live values built here are rounded alike and still compare equal.
    fresh.preferences.set("autohideDelay", PlistValue(static_cast<double>(static_cast<float>(seconds.value_or(0.15)))));
    const PlistValue* minimize = domain.find("minimize-to-application");
    // Anything but a Boolean counts as false, so this entry is a Boolean in each fresh run.
    fresh.preferences.set("minimizeToApplication",
                          PlistValue(minimize && minimize->asBool() ? *minimize->asBool() : false));
    return fresh;
}

void WorldDockLive::startRun() {
    run_ = runOf(world_.prefs().readExternal(kDockIdentifier));
}

// Copies just the named setting, so live changes to the others survive. The results of find are
// used unchecked because runOf always sets both entries.
void WorldDockLive::takeSetting(std::string_view key) {
    Run& current = run();
    const Run fresh = runOf(world_.prefs().readExternal(kDockIdentifier));
    if (key == "mineffect") {
        current.effect = fresh.effect;
    } else if (key == "autohide-delay") {
        current.preferences.set("autohideDelay", *fresh.preferences.find("autohideDelay"));
    } else if (key == "minimize-to-application") {
        current.preferences.set("minimizeToApplication", *fresh.preferences.find("minimizeToApplication"));
    } else if (key == "tilesize") {
        // Without the kept fraction, getTileSize works it out from the Dock's point size again.
        current.normalizedTileSize.reset();
    }
}

std::vector<std::string> WorldDockLive::settingsDifferingFromDomain() {
    const Run& current = run();
    const Run fresh = runOf(world_.prefs().readExternal(kDockIdentifier));
    std::vector<std::string> differing;
    if (current.effect != fresh.effect) {
        differing.emplace_back("mineffect");
    }
    for (const auto& [dockKey, key] : {std::pair{"autohideDelay", "autohide-delay"},
                                       std::pair{"minimizeToApplication", "minimize-to-application"}}) {
        const PlistValue* shown = current.preferences.find(dockKey);
        const PlistValue* stored = fresh.preferences.find(dockKey);
        // A missing entry counts as a difference. So does a number kept where the domain gives a
        // Boolean, even if the two values should compare equal.
        if (!shown || !stored || !(*shown == *stored) || shown->isBoolean() != stored->isBoolean()) {
            differing.emplace_back(key);
        }
    }
    return differing;
}

// The reference is to run_ itself, so a later call that starts a new run also changes what an
// earlier reference shows.
WorldDockLive::Run& WorldDockLive::run() {
    if (run_.pid != dock_.pid()) {
        startRun();
    }
    return run_;
}

// The pid, the instant effect and a size held by phase 0 are not saved. resumeRun takes the first
// two afresh through startRun, and a held size is lost.
PlistValue WorldDockLive::savedRun() {
    const Run& current = run();
    PlistValue saved = PlistValue::dictionary({{"effect", static_cast<std::int64_t>(current.effect)},
                                               {"preferences", PlistValue(current.preferences)},
                                               {"pinning", static_cast<std::int64_t>(current.pinning)}});
    if (current.normalizedTileSize) {
        saved.set("normalizedTileSize", static_cast<double>(*current.normalizedTileSize));
    }
    return saved;
}

void WorldDockLive::resumeRun(const PlistValue* saved) {
    // Starting from the domain first leaves a complete state to fall back on if the saved one is
    // rejected.
    startRun();
    const PlistValue* effect = saved ? saved->find("effect") : nullptr;
    const PlistValue* preferences = saved ? saved->find("preferences") : nullptr;
    const PlistValue* pinning = saved ? saved->find("pinning") : nullptr;
    // All three required values are checked before the first is assigned, so a damaged save is
    // never half applied. The tile size is optional, as savedRun writes it only when there is one.
    if (!effect || !effect->asInt64() || !preferences || !preferences->asDictionary() || !pinning ||
        !pinning->asInt64()) {
        return;
    }
    run_.effect = static_cast<std::int32_t>(*effect->asInt64());
    run_.preferences = *preferences->asDictionary();
    run_.pinning = static_cast<std::int32_t>(*pinning->asInt64());
    if (const PlistValue* size = saved->find("normalizedTileSize"); size && size->asNumber()) {
        run_.normalizedTileSize = static_cast<float>(*size->asNumber());
    }
}

std::int32_t WorldDockLive::effect() {
    return run().effect;
}

PlistDictionary WorldDockLive::preferences() {
    return run().preferences;
}

std::optional<WorldDockLive::Status> WorldDockLive::failure(const std::string& name) const {
    const auto found = failures_.find(name);
    return found == failures_.end() ? std::nullopt : std::optional(found->second);
}

// Counts ignored calls too. Calls that fail, and phase 0 of setTileSize, return before they get
// here.
bool WorldDockLive::takes(const std::string& name) {
    ++setterCalls_;
    return !ignoring_.contains(name);
}

// Runs even when the value was ignored. erase returns 1 only while the name is still listed, so
// one relaunchAfter request causes one relaunch.
void WorldDockLive::finishSetter(const std::string& name) {
    dock_.saveRun();
    if (relaunchAfter_.erase(name) > 0) {
        dock_.relaunch();
    }
}

float WorldDockLive::getTileSize() {
    Run& current = run();
    if (current.normalizedTileSize) {
        return *current.normalizedTileSize;
    }
    // Gives the size as a fraction of the allowed range. If the limits were 20 and 120, a tile of
    // 70 points would give (70 - 20) / 100 = 0.5.
    return static_cast<float>((dock_.tileSize() - kMinimumTileSize) / (kMaximumTileSize - kMinimumTileSize));
}

WorldDockLive::Status WorldDockLive::setTileSize(std::int32_t phase, float size) {
    const std::string name = "CoreDockSetTileSize";
    if (const std::optional<Status> failed = failure(name)) {
        return *failed;
    }
    Run& current = run();
    // Any phase other than 0 applies the held size, and the size argument is then not used.
    if (phase == 0) {
        current.heldTileSize = size;
        return 0;
    }
    if (takes(name) && current.heldTileSize) {
        // The Dock keeps the size as given and lays out with its nearest point size.
        current.normalizedTileSize = *current.heldTileSize;
        dock_.takeTileSize(kMinimumTileSize +
                           static_cast<double>(*current.heldTileSize) * (kMaximumTileSize - kMinimumTileSize));
    }
    // Cleared even if the setter was ignored, so applying again without a new phase 0 changes
    // nothing.
    current.heldTileSize.reset();
    finishSetter(name);
    return 0;
}

WorldDockLive::Status WorldDockLive::getOrientationAndPinning(std::int32_t* orientation, std::int32_t* pinning) {
    if (const std::optional<Status> failed = failure("CoreDockGetOrientationAndPinning")) {
        return *failed;
    }
    *orientation = dockEdgeCode(dock_.edge());
    *pinning = run().pinning;
    return 0;
}

WorldDockLive::Status WorldDockLive::setOrientationAndPinning(std::int32_t orientation, std::int32_t pinning) {
    const std::string name = "CoreDockSetOrientationAndPinning";
    if (const std::optional<Status> failed = failure(name)) {
        return *failed;
    }
    const std::optional<DockEdge> edge = dockEdgeFromCode(orientation);
    // takes stands first so that the call is counted whatever the code. An orientation without a
    // matching edge drops the pinning as well, and the answer is still 0.
    if (takes(name) && edge) {
        run().pinning = pinning;
        dock_.takeOrientation(*edge);
    }
    finishSetter(name);
    return 0;
}

// Has no status to return, so failures_ is not consulted. The forced reading is passed on as it is
// and may be a byte other than 0 or 1.
std::uint8_t WorldDockLive::getAutoHideEnabled() {
    if (autoHideReading_) {
        return *autoHideReading_;
    }
    return dock_.autoHide() ? 1 : 0;
}

WorldDockLive::Status WorldDockLive::setAutoHideEnabled(std::uint8_t enabled) {
    const std::string name = "CoreDockSetAutoHideEnabled";
    if (const std::optional<Status> failed = failure(name)) {
        return *failed;
    }
    if (takes(name)) {
        dock_.takeAutoHide(enabled != 0);
    }
    finishSetter(name);
    return 0;
}

// The output is written only on success. A forced reading changes this answer alone, and effect()
// still gives the run's own number.
WorldDockLive::Status WorldDockLive::getEffect(std::int32_t* effect) {
    if (const std::optional<Status> failed = failure("CoreDockGetEffect")) {
        return *failed;
    }
    *effect = effectReading_ ? *effectReading_ : run().effect;
    return 0;
}

WorldDockLive::Status WorldDockLive::setEffect(std::int32_t effect) {
    const std::string name = "CoreDockSetEffect";
    if (const std::optional<Status> failed = failure(name)) {
        return *failed;
    }
    if (takes(name)) {
        run().effect = effect;
    }
    finishSetter(name);
    return 0;
}

WorldDockLive::Status WorldDockLive::copyPreferences(const std::vector<std::string>& keys,
                                                     std::optional<PlistDictionary>* out) {
    if (const std::optional<Status> failed = failure("CoreDockCopyPreferences")) {
        return *failed;
    }
    const PlistDictionary& own = run().preferences;
    PlistDictionary answer;
    for (const std::string& key : keys) {
        // A replacement wins over the Dock's own entry and is reported even for a key the Dock
        // does not hold. Keys found in neither place are left out of the answer.
        if (const auto replaced = entryOverrides_.find(key); replaced != entryOverrides_.end()) {
            if (replaced->second) {
                answer.set(key, *replaced->second);
            }
        } else if (const PlistValue* value = own.find(key)) {
            answer.set(key, *value);
        }
    }
    *out = std::move(answer);
    return 0;
}

WorldDockLive::Status WorldDockLive::setPreferences(const PlistDictionary& preferences) {
    const std::string name = "CoreDockSetPreferences";
    if (const std::optional<Status> failed = failure(name)) {
        return *failed;
    }
    if (takes(name)) {
        // Entries are merged, so keys that are not passed keep their values. If keptAs_ holds the
        // number 1 for a key, setting true answers 0 but leaves 1 to be read back.
        for (const auto& [key, value] : preferences) {
            const auto kept = keptAs_.find(std::string(key));
            run().preferences.set(key, kept == keptAs_.end() ? value : kept->second);
        }
    }
    finishSetter(name);
    return 0;
}

} // namespace zelmar::platform::sim
