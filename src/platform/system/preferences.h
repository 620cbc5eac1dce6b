#pragma once

// Preferences: typed key–value domains in the manner of CFPreferences and NSUserDefaults: the
// application's own domain, foreign domains ("com.apple.dock", "com.apple.finder", the global one)
// and the companion suite. Values are PlistValues, so a Boolean never turns into the number 1.
//
// Contract of a PreferenceDomain:
// - All instances of one domain handed out by one Preferences share their state: a write through
//   one is read at once through the others. Another Preferences on the same storage is "another
//   process": its writes arrive as change notices once the storage reports them.
// - `setValue` takes effect in memory at once (an absent value removes the key) and is written to
//   storage right away, atomically. A write that fails is logged and stays pending; the next write
//   and `synchronize` retry it, and `synchronize` reports the failure.
// - `synchronize` writes what is pending and reads what other writers stored.
// - A domain whose stored form cannot be read logs it, reports it through `readError` and
//   `synchronize`, and reads as empty apart from this process's own writes. A damaged stored form
//   is kept aside as a backup by the next write, which then stores the domain anew; one that is
//   unreadable for a passing reason is never overwritten.
// - `observe` reports every change of the watched keys, from this process or another, as a
//   PreferenceChange posted to the executor named; changes whose value did not change are not
//   reported. With `initial` the callback first runs inside `observe` with the current values.
//   The returned Connection is main-thread only; after it is dropped no further callback runs.
// - Reads and writes are safe from any thread; `observe` and the change delivery run on the main
//   thread.
// - Storage with a bound on what it may hold answers `storedSize`; storage that keeps a stored form
//   answers `keepStoredForm`. Storage in memory answers nothing to either.

#include "foundation/async/executors/executor.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

// Well-known domain names.
namespace PreferenceDomains {
inline constexpr std::string_view dock = "com.apple.dock";
inline constexpr std::string_view finder = "com.apple.finder";
inline constexpr std::string_view global = "NSGlobalDomain";
} // namespace PreferenceDomains

struct PreferenceChange {
    std::string key;
    std::optional<PlistValue> oldValue;
    std::optional<PlistValue> newValue;

    bool operator==(const PreferenceChange&) const = default;
};

struct PreferenceObserveOptions {
    // Call back once inside `observe` for every watched key with its current value.
    bool initial = false;
};

// The answer of CFPreferencesGetAppBooleanValue: the value, and whether the key held a Boolean (or
// a number or text that reads as one).
struct AppBoolean {
    bool value = false;
    bool keyExistsAndValid = false;

    bool operator==(const AppBoolean&) const = default;
};

// How much a domain's stored form takes, as last read or written, and the most it may take.
struct StoredSize {
    std::uint64_t bytes = 0;
    std::uint64_t limit = 0;

    bool operator==(const StoredSize&) const = default;
};

// A stored form kept beside the domain's own by `keepStoredForm`.
struct StoredFormCopy {
    std::string path;
    // The stored form could not be read at all (it was moved there), rather than read and kept.
    bool wasUnreadable = false;
    // The copy was made in this run, rather than found from an earlier one with these very bytes.
    bool isNew = true;

    bool operator==(const StoredFormCopy&) const = default;
};

class PreferenceDomain {
public:
    using ChangeCallback = std::function<void(const PreferenceChange&)>;

    virtual ~PreferenceDomain() = default;

    virtual const std::string& name() const = 0;
    // The value of `key`; absent when the key is missing (or the domain could not be read).
    virtual std::optional<PlistValue> copyValue(std::string_view key) const = 0;
    // Every key and value of the domain; the error when its stored form is damaged.
    virtual Expected<PlistDictionary, Error> copyAll() const = 0;
    virtual void setValue(std::string_view key, std::optional<PlistValue> value) = 0;
    virtual Expected<void, Error> synchronize() = 0;
    // Runs `block` once; writes it makes may be stored together when the outermost batch ends
    // instead of one by one. Values are effective in memory at once either way.
    virtual void performBatch(const std::function<void()>& block) { block(); }
    // Why the stored form could not be read, while it cannot.
    virtual std::optional<Error> readError() const = 0;
    virtual std::optional<StoredSize> storedSize() const { return std::nullopt; }
    // Keeps what storage held for the domain before this run's writes replace it, beside the
    // domain's own stored form: a damaged one is moved there (now, or already by a write of this
    // run), and with `evenIfRead` a readable one is copied there, unless a copy of these very bytes
    // is kept already. Nothing when there is nothing to keep; an error when what is stored cannot be
    // kept (it cannot be read for a passing reason, or changed since it was read).
    virtual Expected<std::optional<StoredFormCopy>, Error> keepStoredForm(bool evenIfRead) {
        static_cast<void>(evenIfRead);
        return std::optional<StoredFormCopy>();
    }
    virtual Connection observe(std::vector<std::string> keys, PreferenceObserveOptions options, Executor& executor,
                               ChangeCallback callback) = 0;

    // CFPreferencesGetAppBooleanValue: true/false Booleans, numbers (non-zero is true) and the texts
    // "YES"/"true"/"1" and "NO"/"false"/"0" (any case) are valid.
    AppBoolean getAppBoolean(std::string_view key) const;
};

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::shared_ptr<PreferenceDomain> domain(std::string_view name) = 0;
    // A shared suite (an app-group domain); none when the suite cannot be opened.
    virtual std::shared_ptr<PreferenceDomain> suite(std::string_view name) = 0;
};

// Whether two optional values are "the same" for change reporting: both absent, or both present
// and equal (Boolean and number never are).
bool samePreferenceValue(const std::optional<PlistValue>& a, const std::optional<PlistValue>& b);

} // namespace zelmar::platform
