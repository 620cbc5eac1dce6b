// Cost of one registry snapshot as the monitor's refresh loop takes it under the worker's lock, for a
// machine running 300 applications with 100 exited ones in the exited list: serial-number extraction,
// one metadata read per serial number (the key look-ups, the process-identifier rules, the URLs and
// names) and the record-cache update. The registry functions answer prepared values, so the figure
// is this program's share of a snapshot, not the system's.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/logging/log_sink.h"
#include "running/launch_services/launch_services_application_registry.h"

namespace {

using namespace zelmar;
namespace ls = platform::private_ls;

// Low serial parts 1 to 300 are the running applications and 301 to 400 the exited ones; the
// ranges must not overlap, since information_ is keyed by the low part alone.
constexpr std::uint32_t kRunningCount = 300;
constexpr std::uint32_t kExitedCount = 100;

// The extraction and information functions below read these entries back by name and dereference
// them, so both must be present as integers.
ls::Object serialObject(std::uint32_t low) {
    return PlistValue::dictionary({{"high", 0}, {"low", low}});
}

// The keys must equal the strings that symbol() hands out for the key symbols, or a look-up finds
// nothing. Values vary with low: 7 gives process identifier 1007 and UIElement, 11 gives 1011,
// Foreground and attention. An exited 301 stays Foreground although it is a multiple of 7, and has
// background set.
PlistValue information(std::uint32_t low, bool exited) {
    const std::string name = "App " + std::to_string(low);
    return PlistValue::dictionary({{"pid", std::int64_t{1000 + low}},
                                   {"type", exited ? "Foreground" : (low % 7 == 0 ? "UIElement" : "Foreground")},
                                   {"bundle", "/Applications/" + name + ".app"},
                                   {"CFBundleIdentifier", "com.example.app" + std::to_string(low)},
                                   {"name", name},
                                   {"executable", "/Applications/" + name + ".app/Contents/MacOS/App"},
                                   {"hidden", false},
                                   {"stopped", false},
                                   {"attention", low % 11 == 0},
                                   {"background", exited},
                                   {"coalition", std::uint64_t{low}}});
}

// A registry whose functions answer prepared arrays and dictionaries.
class PreparedRegistry final : public platform::PrivateApplicationServices {
public:
    PreparedRegistry() {
        for (std::uint32_t low = 1; low <= kRunningCount + kExitedCount; ++low) {
            (low <= kRunningCount ? running_ : exited_).push_back(serialObject(low));
            information_.emplace(low, information(low, low > kRunningCount));
        }
    }

    // Loads nothing: the handle is a bare number that symbol() and close() ignore, so a name
    // resolves the same whichever library it is asked of.
    Expected<LibraryHandle, LoadFailure> open(std::string_view path, int) override {
        return path.ends_with("LaunchServices") ? 1 : 2;
    }
    void close(LibraryHandle) override {}
    // Key names are tried first and give a string; function names give a closure that returns
    // prepared answers, and any other name gives no symbol. Closures that capture this need the
    // object to outlive them.
    std::optional<Symbol> symbol(LibraryHandle, std::string_view name) override {
        // Most values here are entry names in information(); "Foreground" is instead a value of
        // its type entry, and "token" and "exited" have no entry there.
        static const std::map<std::string_view, std::string> keys = {
            {"_kLSAuditTokenKey", "token"},
            {"_kLSApplicationTypeKey", "type"},
            {"_kLSApplicationForegroundTypeKey", "Foreground"},
            {"_kLSBundlePathKey", "bundle"},
            {"_kLSDisplayNameKey", "name"},
            {"_kLSExecutablePathKey", "executable"},
            {"_kLSApplicationIsHiddenKey", "hidden"},
            {"_kLSApplicationInStoppedStateKey", "stopped"},
            {"_kLSApplicationDesiresAttentionKey", "attention"},
            {"_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey", "exited"},
            {"_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey", "background"},
            {"_kLSApplicationCoalitionIDKey", "coalition"},
            {"_kLSPIDKey", "pid"},
        };
        if (auto key = keys.find(name); key != keys.end()) {
            return Symbol(ls::DataSymbol{key->second});
        }
        if (name == "_LSCopyRunningApplicationArray") {
            return Symbol(ls::CopyRunningApplicationArray([this](std::int32_t) { return running_; }));
        }
        if (name == "_LSCopyMatchingApplicationsWithItems") {
            // The filter arguments are ignored: the answer is the whole exited list each time.
            return Symbol(ls::CopyMatchingApplicationsWithItems(
                [this](std::int32_t, const std::vector<std::string>&, const ls::ObjectArray&) { return exited_; }));
        }
        if (name == "_LSCopyApplicationInformation") {
            return Symbol(
                ls::CopyApplicationInformation([this](std::int32_t, const ls::Object& asn,
                                                      const std::vector<std::string>&) -> std::optional<PlistValue> {
                    // The requested keys are ignored and the whole dictionary is returned. at()
                    // throws for an unknown low part, which the serial numbers in running_ and
                    // exited_ never have.
                    return information_.at(static_cast<std::uint32_t>(*asn.find("low")->asInt64()));
                }));
        }
        if (name == "_LSASNExtractHighAndLowParts") {
            return Symbol(ls::ExtractASNParts([](const ls::Object& asn, std::uint32_t& high, std::uint32_t& low) {
                high = static_cast<std::uint32_t>(*asn.find("high")->asInt64());
                low = static_cast<std::uint32_t>(*asn.find("low")->asInt64());
                return true;
            }));
        }
        if (name == "audit_token_to_pid") {
            return Symbol(ls::AuditTokenToPid([](ls::AuditToken) { return 0; }));
        }
        if (name == "_LSScheduleNotificationOnQueueWithBlock") {
            return Symbol(ls::ScheduleNotification(
                [](std::int32_t, const std::optional<ls::Object>&, Executor&, ls::NotificationBlock) {
                    // Hands back a token without keeping or calling the block, so no notification
                    // arrives during the measurement.
                    return std::optional<ls::NotificationToken>(1);
                }));
        }
        if (name == "_LSModifyNotification") {
            return Symbol(ls::ModifyNotification([](auto...) {}));
        }
        if (name == "_LSUnscheduleNotificationFunction") {
            return Symbol(ls::UnscheduleNotification([](ls::NotificationToken) {}));
        }
        return std::nullopt;
    }

private:
    ls::ObjectArray running_;
    ls::ObjectArray exited_;
    std::map<std::uint32_t, PlistValue> information_;
};

// Drops posted jobs without running them, so no job handed to this queue adds to the measured
// time.
class NoQueue final : public Executor {
public:
    void post(Job) override {}
    bool isCurrent() const override { return false; }
    const std::string& name() const override { return name_; }

private:
    std::string name_ = "none";
};

void LaunchServicesSnapshot(benchmark::State& state) {
    // Signposts and diagnostics are written only when a sink keeps them; measure without.
    LogCapture quiet(LogLevel::fault);
    // Declared before registry, so that the services and the queue are destroyed after the object
    // created from them.
    PreparedRegistry services;
    NoQueue queue;
    auto registry = LaunchServicesApplicationRegistry::create(services, queue);
    if (!registry) {
        state.SkipWithError("the prepared registry did not bind");
        return;
    }
    // One registry serves all iterations, so anything it keeps from one snapshot is there for the
    // next.
    for (auto _ : state) {
        auto records = registry->snapshot();
        benchmark::DoNotOptimize(records);
    }
    // Counts 400 items per snapshot, which makes the reported rate applications per second.
    state.SetItemsProcessed(state.iterations() * (kRunningCount + kExitedCount));
}
BENCHMARK(LaunchServicesSnapshot);

} // namespace

BENCHMARK_MAIN();
