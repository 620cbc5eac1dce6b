/*
 * Changes Dock settings in the running Dock through the CoreDock calls and proves each change by
 * reading it back. `resolve` wraps the calls the system offers, and `update` picks the method for
 * a preference key. Each of those methods checks the request and the calls it needs, runs the
 * caller's store step, sends the value and then reads it again. That order matters: an unsupported
 * request ends before anything is stored, and a failed store ends before the Dock is touched. An
 * orientation may take longer to show, so it can be checked again later with
 * `confirmsOrientation`.
 */
#include "dock/preferences/live/zelmar_vek_dock_live_preferences.h"

#include "foundation/logging/loggers.h"

#include <array>
#include <cmath>
#include <limits>

namespace zelmar {

namespace {

// These codes are compared with what the Dock reads back, so a name missing here cannot be
// requested live.
constexpr std::array kOrientationCodes = {std::pair{std::string_view("bottom"), std::int32_t{2}},
                                          std::pair{std::string_view("left"), std::int32_t{3}},
                                          std::pair{std::string_view("right"), std::int32_t{4}}};
// `updateEffect` accepts a current effect of 1 to 3 only, so a change to this table must be
// matched there.
constexpr std::array kEffectCodes = {std::pair{std::string_view("genie"), std::int32_t{1}},
                                     std::pair{std::string_view("scale"), std::int32_t{2}},
                                     std::pair{std::string_view("suck"), std::int32_t{3}}};

// The two limits are the ends of the 0 to 1 scale used for the live tile size: 16 points is sent
// as about 0 and 128 points as 1.
constexpr double kMinimumTileSize = 16;
constexpr double kMaximumTileSize = 128;
// Wide enough for the float rounding and the upward nudge in `updateTileSize`, yet far below the
// 1/112 (about 0.0089) that separates two whole point sizes.
constexpr double kTileSizeTolerance = 1.1920928955078125e-7;
constexpr float kDefaultAutoHideDelay = 0.15F;
// The Dock's dictionary spells its keys differently from the preference domain: "autohide-delay"
// there is "autohideDelay" here.
constexpr std::string_view kDelayDockKey = "autohideDelay";
constexpr std::string_view kMinimizeDockKey = "minimizeToApplication";

// Answers false, which is not an error: the live way cannot be used. The update methods return it
// only before their store step, so a caller that receives false knows nothing was stored or sent.
bool unavailable(std::string_view key) {
    Loggers::dock.error("Live Dock preference contract is unavailable for %{public}s, using stored preferences", key);
    return false;
}

// Turns a call's status into a result, where 0 is success and any other number becomes an error
// carrying `name` and the status.
Expected<void, Error> checked(const std::string& name, platform::DockLiveCalls::Status status) {
    if (status != 0) {
        return unexpected(dockLiveStatusError(name, status));
    }
    return {};
}

// A number object that is 0 or 1 (a Boolean counts as its number); absent reads as false.
std::optional<bool> booleanRequest(const std::optional<PlistValue>& value) {
    // A missing preference is a valid request for false, unlike a value of the wrong kind, which
    // gets no answer.
    if (!value) {
        return false;
    }
    if (const std::optional<bool> flag = value->asBool()) {
        return flag;
    }
    const std::optional<double> number = value->isInteger() || value->isReal() ? value->asNumber() : std::nullopt;
    if (number && (*number == 0 || *number == 1)) {
        return *number == 1;
    }
    // A number such as 2 or 0.5 ends here, and the callers then treat the live way as unavailable
    // instead of guessing a Boolean.
    return std::nullopt;
}

// The Dock dictionary's own check: a Boolean for "minimizeToApplication", else a finite number
// (not a Boolean) of at least 0.
bool validatedPreferenceValue(std::string_view dockKey, const PlistValue* value) {
    // Null means the Dock's dictionary has no entry for the key.
    if (value == nullptr) {
        return false;
    }
    if (dockKey == kMinimizeDockKey) {
        return value->isBoolean();
    }
    if (!value->isInteger() && !value->isReal()) {
        return false;
    }
    const std::optional<double> number = value->asNumber();
    return number && std::isfinite(*number) && *number >= 0;
}

// Carries an error over to the update methods' result type. `failed` must hold an error, so call
// it only after the check for a value has failed.
template <typename Result> Expected<bool, Error> passOn(const Expected<Result, Error>& failed) {
    return unexpected(failed.error());
}

} // namespace

ZelmarVekDockLivePreferences::Functions
ZelmarVekDockLivePreferences::Functions::resolve(std::shared_ptr<platform::DockLiveCalls> calls) {
    // A member stays empty when its call cannot be found or `calls` is null, and the methods test
    // for that before use. Each closure holds its own share of `calls`, which keeps it alive as
    // long as the functions exist.
    Functions functions;
    auto found = [&](std::string_view name) {
        if (calls && calls->resolves(name)) {
            return true;
        }
        Loggers::dock.error("Live Dock preference interface is unavailable: %{public}s", name);
        return false;
    };
    if (found("CoreDockGetAutoHideEnabled")) {
        // This call reports no status, so the raw byte is passed on and `updateAutoHide` judges
        // whether it is a usable answer.
        functions.getAutoHide = [calls] { return calls->getAutoHideEnabled(); };
    }
    if (found("CoreDockSetAutoHideEnabled")) {
        functions.setAutoHide = [calls](bool enabled) {
            return checked("CoreDockSetAutoHideEnabled", calls->setAutoHideEnabled(enabled ? 1 : 0));
        };
    }
    if (found("CoreDockGetEffect")) {
        functions.getEffect = [calls]() -> Expected<std::int32_t, Error> {
            std::int32_t effect = 0;
            if (Expected<void, Error> read = checked("CoreDockGetEffect", calls->getEffect(&effect)); !read) {
                return unexpected(read.error());
            }
            return effect;
        };
    }
    if (found("CoreDockSetEffect")) {
        functions.setEffect = [calls](std::int32_t effect) {
            return checked("CoreDockSetEffect", calls->setEffect(effect));
        };
    }
    if (found("CoreDockCopyPreferences")) {
        functions.copyPreferences =
            [calls](const std::vector<std::string>& keys) -> Expected<std::optional<PlistDictionary>, Error> {
            // Success does not promise a dictionary: `copied` can still be empty, so callers check
            // the result first and the optional second.
            std::optional<PlistDictionary> copied;
            if (Expected<void, Error> read =
                    checked("CoreDockCopyPreferences", calls->copyPreferences(keys, &copied, nullptr));
                !read) {
                return unexpected(read.error());
            }
            return copied;
        };
    }
    if (found("CoreDockSetPreferences")) {
        functions.setPreferences = [calls](const PlistDictionary& preferences) {
            return checked("CoreDockSetPreferences", calls->setPreferences(preferences));
        };
    }
    // A setter is of no use without its getter, which proves what it did.
    if (found("CoreDockGetTileSize") && found("CoreDockSetTileSize")) {
        functions.getTileSize = [calls] { return static_cast<double>(calls->getTileSize()); };
        // One change takes two calls with the same size, first with 0 and then with 1. When the
        // first fails, the second is not made and the first error is returned.
        functions.setTileSize = [calls](double size) -> Expected<void, Error> {
            const auto narrowed = static_cast<float>(size);
            if (Expected<void, Error> updated = checked("CoreDockSetTileSize update", calls->setTileSize(0, narrowed));
                !updated) {
                return updated;
            }
            return checked("CoreDockSetTileSize completion", calls->setTileSize(1, narrowed));
        };
    }
    // Both calls are needed together. If the getter is missing, the setter is not looked up, so
    // only the getter is logged.
    if (found("CoreDockGetOrientationAndPinning") && found("CoreDockSetOrientationAndPinning")) {
        functions.getOrientation = [calls]() -> Expected<std::pair<std::int32_t, std::int32_t>, Error> {
            std::int32_t orientation = 0;
            std::int32_t pinning = 0;
            if (Expected<void, Error> read = checked("CoreDockGetOrientationAndPinning",
                                                     calls->getOrientationAndPinning(&orientation, &pinning));
                !read) {
                return unexpected(read.error());
            }
            return std::pair{orientation, pinning};
        };
        functions.setOrientation = [calls](std::int32_t orientation, std::int32_t pinning) {
            return checked("CoreDockSetOrientationAndPinning", calls->setOrientationAndPinning(orientation, pinning));
        };
    }
    return functions;
}

std::optional<std::int32_t> ZelmarVekDockLivePreferences::orientationCode(const std::string& orientation) {
    for (const auto& [name, code] : kOrientationCodes) {
        if (name == orientation) {
            return code;
        }
    }
    return std::nullopt;
}

// No value means code 1, the same as "genie"; `updateEffect` stores that name to match. A value
// that is not a string, or an unknown name, has no code.
std::optional<std::int32_t> ZelmarVekDockLivePreferences::effectCode(const std::optional<PlistValue>& value) {
    if (!value) {
        return 1;
    }
    const std::string* name = value->asString();
    for (const auto& [candidate, code] : kEffectCodes) {
        if (name && candidate == *name) {
            return code;
        }
    }
    return std::nullopt;
}

// There are three outcomes. True means the value was stored, sent and read back; false means the
// live way does not apply and `store` was not run; an error may come before or after the store, so
// the stored value may already be the new one.
Expected<bool, Error> ZelmarVekDockLivePreferences::update(const std::string& key,
                                                           const std::optional<PlistValue>& value,
                                                           const StoreStep& store) const {
    Expected<bool, Error> updated = false;
    if (key == "orientation") {
        updated = updateOrientation(value, store);
    } else if (key == "tilesize") {
        updated = updateTileSize(value, store);
    } else if (key == "autohide") {
        updated = updateAutoHide(value, store);
    } else if (key == "mineffect") {
        updated = updateEffect(value, store);
    } else if (key == "autohide-delay") {
        // An absent delay is sent as the default rather than refused.
        float delay = kDefaultAutoHideDelay;
        if (value) {
            // The check proves a finite number of at least 0; -1 never passes it.
            const double seconds = validatedPreferenceValue(kDelayDockKey, &*value) ? *value->asNumber() : -1;
            // The second test refuses a delay that is finite as a double but too large for a
            // float, such as 1e39.
            if (seconds < 0 || !std::isfinite(static_cast<float>(seconds))) {
                return unavailable(key);
            }
            delay = static_cast<float>(seconds);
        }
        // The delay is narrowed to a float and widened again before it is stored, sent and
        // compared. A request for 0.2 therefore becomes about 0.200000003 in all three places, and
        // the exact comparison in `updatePreference` is made against that number.
        updated = updatePreference(std::string(kDelayDockKey), PlistValue(static_cast<double>(delay)), store);
    } else if (key == "minimize-to-application") {
        const std::optional<bool> minimize = booleanRequest(value);
        if (!minimize) {
            return unavailable(key);
        }
        updated = updatePreference(std::string(kMinimizeDockKey), PlistValue(*minimize), store);
    } else {
        // A key without a live counterpart gets the same false as an unavailable call, but nothing
        // is logged.
        return false;
    }
    // An orientation still pending is an expected state that `updateOrientation` has already
    // logged for debugging, so it is returned without an error entry.
    if (!updated && !isDockLiveFailure(updated.error(), DockLiveFailure::orientationPending)) {
        Loggers::dock.error("Could not update live Dock preference %{public}s: %{public}@", key, updated.error());
    }
    return updated;
}

Expected<bool, Error> ZelmarVekDockLivePreferences::updateOrientation(const std::optional<PlistValue>& value,
                                                                      const StoreStep& store) const {
    // There is no default here: an absent value, one that is not a string and an unknown name are
    // all refused.
    const std::string* text = value ? value->asString() : nullptr;
    const std::optional<std::int32_t> requested = text ? orientationCode(*text) : std::nullopt;
    if (!requested || !functions_.getOrientation || !functions_.setOrientation) {
        return unavailable("orientation");
    }
    // Read before the change because the setter takes orientation and pinning together; passing
    // the original pinning back leaves it as it was.
    const Expected<std::pair<std::int32_t, std::int32_t>, Error> original = (*functions_.getOrientation)();
    if (!original) {
        return passOn(original);
    }
    if (Expected<void, Error> stored = store(PlistValue(*text)); !stored) {
        return unexpected(stored.error());
    }
    if (Expected<void, Error> set = (*functions_.setOrientation)(*requested, original->second); !set) {
        return unexpected(set.error());
    }
    const Expected<std::pair<std::int32_t, std::int32_t>, Error> readBack = (*functions_.getOrientation)();
    if (!readBack) {
        return passOn(readBack);
    }
    Loggers::dock.debug("Applied native Dock orientation: original=%{public}d, requested=%{public}d, "
                        "readback=%{public}d, original pinning=%{public}d, readback pinning=%{public}d",
                        original->first, *requested, readBack->first, original->second, readBack->second);
    // Only the orientation decides. A different pinning shows up in the log but does not fail the
    // update.
    if (readBack->first == *requested) {
        return true;
    }
    Loggers::dock.debug("Dock orientation verification pending: original=%{public}d, requested=%{public}d, "
                        "readback=%{public}d, original pinning=%{public}d, readback pinning=%{public}d",
                        original->first, *requested, readBack->first, original->second, readBack->second);
    // By now the value is stored and the setter has succeeded, so a mismatch is reported as
    // unfinished and not as a failed verification. `confirmsOrientation` can settle it later.
    return unexpected(dockOrientationPendingError());
}

Expected<bool, Error> ZelmarVekDockLivePreferences::updateTileSize(const std::optional<PlistValue>& value,
                                                                   const StoreStep& store) const {
    const std::optional<double> points =
        value && (value->isInteger() || value->isReal()) ? value->asNumber() : std::nullopt;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // range is tested before rounding: 15.6 is refused although it would round to 16.
    if (!points || !(*points >= kMinimumTileSize && *points <= kMaximumTileSize) || !functions_.getTileSize ||
        !functions_.setTileSize) {
        return unavailable("tilesize");
    }
    const double rounded = std::round(*points);
    // For example, 63.6 points rounds to 64, and (64 - 16) / 112 gives about 0.428571.
    const double normalized = (rounded - kMinimumTileSize) / (kMaximumTileSize - kMinimumTileSize);
    // Sent a hair above the exact size, so that the Dock's own rounding never lands a point lower.
    float nudged = static_cast<float>(normalized);
    if (nudged != std::numeric_limits<float>::infinity()) {
        nudged = std::nextafter(nudged, std::numeric_limits<float>::infinity());
    }
    // At 128 points the fraction is exactly 1, and the nudge would push it past the end of the
    // scale.
    const double sent = std::min(static_cast<double>(nudged), 1.0);
    // The store gets whole points while the Dock gets the fraction; mixing up the two units would
    // store a size near zero.
    if (Expected<void, Error> stored = store(PlistValue(rounded)); !stored) {
        return unexpected(stored.error());
    }
    if (Expected<void, Error> set = (*functions_.setTileSize)(sent); !set) {
        return unexpected(set.error());
    }
    const double readBack = (*functions_.getTileSize)();
    Loggers::dock.debug("Applied native Dock tile size: requested=%{public}f, normalized=%{public}f, "
                        "readback=%{public}f",
                        rounded, sent, readBack);
    // Compared with the exact fraction, not the nudged one, so the tolerance must cover the nudge
    // as well as the float rounding.
    if (std::abs(readBack - normalized) <= kTileSizeTolerance) {
        return true;
    }
    Loggers::dock.error("Dock tile size verification failed: requested points=%{public}f, normalized=%{public}f, "
                        "actual normalized=%{public}f",
                        *points, normalized, readBack);
    return unexpected(dockVerificationError("tilesize"));
}

Expected<bool, Error> ZelmarVekDockLivePreferences::updateAutoHide(const std::optional<PlistValue>& value,
                                                                   const StoreStep& store) const {
    const std::optional<bool> requested = booleanRequest(value);
    if (!functions_.getAutoHide || !functions_.setAutoHide || !requested) {
        return unavailable("autohide");
    }
    // A byte other than 0 or 1 is not a Boolean answer, so the call is not relied on and the
    // change is refused while nothing has been stored.
    if (const std::uint8_t current = (*functions_.getAutoHide)(); current > 1) {
        return unavailable("autohide");
    }
    if (Expected<void, Error> stored = store(PlistValue(*requested)); !stored) {
        return unexpected(stored.error());
    }
    if (Expected<void, Error> set = (*functions_.setAutoHide)(*requested); !set) {
        return unexpected(set.error());
    }
    const std::uint8_t wanted = *requested ? 1 : 0;
    const std::uint8_t readBack = (*functions_.getAutoHide)();
    // A successful status is not enough: the Dock must also report the requested state.
    if (readBack == wanted) {
        return true;
    }
    Loggers::dock.error("Dock auto-hide verification failed: requested=%{public}hhu, readback=%{public}hhu",
                        static_cast<unsigned>(wanted), static_cast<unsigned>(readBack));
    return unexpected(dockVerificationError("autohide"));
}

Expected<bool, Error> ZelmarVekDockLivePreferences::updateEffect(const std::optional<PlistValue>& value,
                                                                 const StoreStep& store) const {
    const std::optional<std::int32_t> requested = effectCode(value);
    if (!functions_.getEffect || !functions_.setEffect || !requested) {
        return unavailable("mineffect");
    }
    const Expected<std::int32_t, Error> current = (*functions_.getEffect)();
    if (!current) {
        return passOn(current);
    }
    // An effect outside the known codes means the numbering cannot be relied on, so the setter is
    // not called.
    if (*current < 1 || *current > 3) {
        return unavailable("mineffect");
    }
    // Without a value the name "genie" is stored, so that storage agrees with the code 1 sent
    // below.
    if (Expected<void, Error> stored = store(value ? *value : PlistValue("genie")); !stored) {
        return unexpected(stored.error());
    }
    if (Expected<void, Error> set = (*functions_.setEffect)(*requested); !set) {
        return unexpected(set.error());
    }
    const Expected<std::int32_t, Error> readBack = (*functions_.getEffect)();
    if (!readBack) {
        return passOn(readBack);
    }
    if (*readBack != *requested) {
        return unexpected(dockVerificationError("mineffect"));
    }
    return true;
}

// Serves the two settings that go through the Dock's dictionary. `dockKey` is the dictionary's
// spelling, and errors made here name that key rather than the preference's.
Expected<bool, Error> ZelmarVekDockLivePreferences::updatePreference(const std::string& dockKey,
                                                                     const PlistValue& value,
                                                                     const StoreStep& store) const {
    if (!functions_.copyPreferences || !functions_.setPreferences) {
        return unavailable(dockKey);
    }
    const Expected<std::optional<PlistDictionary>, Error> current = (*functions_.copyPreferences)({dockKey});
    if (!current) {
        return passOn(current);
    }
    // The Dock must already hold a valid entry of the expected kind. This shows that it knows the
    // key before anything is stored or sent.
    if (!*current || !validatedPreferenceValue(dockKey, (*current)->find(dockKey))) {
        return unavailable(dockKey);
    }
    if (Expected<void, Error> stored = store(value); !stored) {
        return unexpected(stored.error());
    }
    // The dictionary sent holds just this one key, so no other setting is passed along.
    if (Expected<void, Error> set = (*functions_.setPreferences)(PlistDictionary{{dockKey, value}}); !set) {
        return unexpected(set.error());
    }
    const Expected<std::optional<PlistDictionary>, Error> readBack = (*functions_.copyPreferences)({dockKey});
    if (!readBack) {
        return passOn(readBack);
    }
    const PlistValue* entry = *readBack ? (*readBack)->find(dockKey) : nullptr;
    // The entry read back must pass the kind check, equal the value sent and agree with it on
    // being a Boolean. A missing entry fails the first test, so the comparison never follows a
    // null pointer.
    if (!validatedPreferenceValue(dockKey, entry) || !(*entry == value) || entry->isBoolean() != value.isBoolean()) {
        return unexpected(dockVerificationError(dockKey));
    }
    return true;
}

// Succeeds when the Dock answers a read of the key; the value itself is not compared, so success
// does not prove which value is in force.
Expected<void, Error> ZelmarVekDockLivePreferences::finishPendingUpdate(const std::string& key) const {
    const std::string_view dockKey = key == "autohide-delay"            ? kDelayDockKey
                                     : key == "minimize-to-application" ? kMinimizeDockKey
                                                                        : std::string_view();
    // Other keys do not go through the Dock's dictionary and have nothing to finish here.
    if (dockKey.empty()) {
        return {};
    }
    Expected<void, Error> finished;
    if (!functions_.copyPreferences) {
        // Without the read call there is no way to tell, which is an error and not a success.
        finished = unexpected(dockCompletionUnavailableError(key));
    } else if (const Expected<std::optional<PlistDictionary>, Error> copied =
                   (*functions_.copyPreferences)({std::string(dockKey)});
               !copied) {
        finished = unexpected(copied.error());
    }
    if (!finished) {
        Loggers::dock.error("Could not finish pending live Dock preference %{public}s: %{public}@", key,
                            finished.error());
    }
    return finished;
}

// False means the Dock answered but has not reached this orientation, so asking again later makes
// sense. An error means that it could not be asked, or that the name has no code.
Expected<bool, Error> ZelmarVekDockLivePreferences::confirmsOrientation(const std::string& orientation) const {
    const std::optional<std::int32_t> requested = orientationCode(orientation);
    if (!requested || !functions_.getOrientation) {
        return unexpected(dockCompletionUnavailableError("orientation"));
    }
    const Expected<std::pair<std::int32_t, std::int32_t>, Error> current = (*functions_.getOrientation)();
    if (!current) {
        return passOn(current);
    }
    Loggers::dock.debug("Checking native Dock orientation: requested=%{public}d, readback=%{public}d, "
                        "pinning=%{public}d",
                        *requested, current->first, current->second);
    return current->first == *requested;
}

} // namespace zelmar
