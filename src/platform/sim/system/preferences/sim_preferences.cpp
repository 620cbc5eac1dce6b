/*
 * Wraps the preference domains of the World's store in a decorator that passes calls on to the
 * real domain and records most of them with their outcome. Faults are looked up by domain name
 * before a write, a synchronize or the opening of a suite reaches the store, so a failing call
 * leaves the store untouched. SimPreferences creates the wrappers, and a wrapper shares ownership
 * of the domain inside it.
 */
#include "platform/sim/system/preferences/sim_preferences.h"

#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

namespace {

// Gives an absent value a visible form in the log, so that reading a missing key and removing a
// key both show "nil".
std::string describe(const std::optional<PlistValue>& value) {
    return value ? value->summary() : "nil";
}

class SimPreferenceDomain final : public PreferenceDomain {
public:
    SimPreferenceDomain(World& world, std::shared_ptr<PreferenceDomain> inner)
        : world_(world), inner_(std::move(inner)) {}

    const std::string& name() const override { return inner_->name(); }

    std::optional<PlistValue> copyValue(std::string_view key) const override {
        std::optional<PlistValue> value = inner_->copyValue(key);
        log("copyValue", {std::string(key)}, describe(value));
        return value;
    }

    Expected<PlistDictionary, Error> copyAll() const override {
        Expected<PlistDictionary, Error> values = inner_->copyAll();
        // Logs the number of keys and not the contents, or the error's description when the read
        // failed.
        log("copyAll", {}, values ? std::to_string(values->size()) + " keys" : values.error().description);
        return values;
    }

    void setValue(std::string_view key, std::optional<PlistValue> value) override {
        const std::optional<FaultAction> fault = world_.faults().take("Preferences.setValue", name());
        // Must come before the move below, as describe() still needs the value. A dropped write
        // shows only in this entry, since the method returns nothing to its caller.
        log("setValue", {std::string(key), describe(value)}, fault ? "dropped" : "");
        if (!fault) {
            inner_->setValue(key, std::move(value));
        }
    }

    // Passed on, so that a batch of writes reaches the file as one write here as on the real host.
    void performBatch(const std::function<void()>& block) override {
        // Logged first, so that this entry precedes those of the writes the block makes through
        // this wrapper.
        log("performBatch", {}, "");
        inner_->performBatch(block);
    }

    Expected<void, Error> synchronize() override {
        if (std::optional<FaultAction> fault = world_.faults().take("Preferences.synchronize", name())) {
            // The description is logged before the error is moved out to the caller.
            log("synchronize", {}, fault->error.description);
            return unexpected(std::move(fault->error));
        }
        Expected<void, Error> result = inner_->synchronize();
        log("synchronize", {}, result ? "true" : result.error().description);
        return result;
    }

    // These two reads are passed on without a log entry.
    std::optional<Error> readError() const override { return inner_->readError(); }
    std::optional<StoredSize> storedSize() const override { return inner_->storedSize(); }

    Expected<std::optional<StoredFormCopy>, Error> keepStoredForm(bool evenIfRead) override {
        Expected<std::optional<StoredFormCopy>, Error> kept = inner_->keepStoredForm(evenIfRead);
        // There are three outcomes: the outer Expected holds an error, or it holds a copy whose
        // path is logged, or it holds an empty optional, logged as "nothing".
        log("keepStoredForm", {evenIfRead ? "even if read" : "if unreadable"},
            !kept   ? kept.error().description
            : *kept ? (*kept)->path
                    : "nothing");
        return kept;
    }

    Connection observe(std::vector<std::string> keys, PreferenceObserveOptions options, Executor& executor,
                       ChangeCallback callback) override {
        // The log takes its own copy of the keys; they are moved away on the next line.
        log("observe", keys, "");
        return inner_->observe(std::move(keys), options, executor, std::move(callback));
    }

private:
    void log(std::string_view operation, std::vector<std::string> arguments, std::string result) const {
        // Puts the domain name first in each entry: removing key "k" in domain "d" is recorded
        // with the arguments "d", "k", "nil".
        arguments.insert(arguments.begin(), name());
        world_.calls().record("Preferences", operation, std::move(arguments), std::move(result));
    }

    World& world_;
    std::shared_ptr<PreferenceDomain> inner_;
};

} // namespace

std::shared_ptr<PreferenceDomain> SimPreferences::domain(std::string_view name) {
    world_.calls().record("Preferences", "domain", {std::string(name)});
    return std::make_shared<SimPreferenceDomain>(world_, world_.prefs().store().domain(name));
}

std::shared_ptr<PreferenceDomain> SimPreferences::suite(std::string_view name) {
    // The check of the unavailable suites comes first and short-circuits, so a suite marked that
    // way does not use up a fault rule.
    const bool unavailable = world_.prefs().isSuiteUnavailable(name) || world_.faults().take("Preferences.suite", name);
    world_.calls().record("Preferences", "suite", {std::string(name)}, unavailable ? "nil" : "");
    if (unavailable) {
        return nullptr;
    }
    std::shared_ptr<PreferenceDomain> inner = world_.prefs().store().suite(name);
    // The store may have no such suite. Null is then passed on and not wrapped, because the
    // wrapper's methods use the inner domain without a check.
    return inner ? std::make_shared<SimPreferenceDomain>(world_, std::move(inner)) : nullptr;
}

} // namespace zelmar::platform::sim
