// The main thread's longest turn during a check of a release build's local update feed, run as the
// program runs it: the updater that the composition makes (releaseUpdaterFactory, with the program's
// ZIP reading of archives), its checks' reading on a real serial queue, and the main executor's
// jobs run one at a time on this thread, each timed as one turn of the event loop. A check ends when
// its alert is shown. Two feeds:
// - one item listing a signed 300 MB archive of a newer bundle (deflated random entries), offered;
// - 1,000 items naming one signed 2 MB archive of an older bundle, each listed as another newer
//   version, all left out.
// Counters: longest_turn_ms (the figure that counts), main_thread_ms (all turns of a check) and
// check_ms (from the user's ask until the alert).

#include "bench/support/main_thread_turns.h"

#include "app/core/composition/release_updates.h"
#include "items/customization/templates/palette_template_zip.h"
#include "platform/linux/system/update_feed.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "support/platform/ed25519_signing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace zelmar::bench {
namespace {

constexpr const char* kInfoEntry = "ZelmarVek.app/Contents/Info.plist";

Bytes info(const std::string& version, const std::string& shortVersion,
           const std::vector<std::pair<std::string, std::string>>& more = {}) {
    PlistDictionary dictionary;
    dictionary.set("CFBundleIdentifier", PlistValue("co.orvento.ZelmarVek"));
    dictionary.set("CFBundleVersion", PlistValue(version));
    dictionary.set("CFBundleShortVersionString", PlistValue(shortVersion));
    for (const auto& [key, value] : more) {
        dictionary.set(key, PlistValue(value));
    }
    return *writePlist(PlistValue(std::move(dictionary)), PlistFormat::xml);
}

// A ZIP archive of the bundle of `version` with `bytes` more of random contents, in entries of at
// most 32 MiB.
Bytes bundleArchive(const std::string& version, const std::string& shortVersion, std::size_t bytes) {
    PaletteTemplateZIP::Entries entries{{kInfoEntry, info(version, shortVersion)}};
    std::mt19937_64 random(42);
    for (std::size_t part = 0; bytes > 0; ++part) {
        Bytes contents(std::min<std::size_t>(bytes, 32u << 20));
        for (std::uint8_t& byte : contents) {
            byte = static_cast<std::uint8_t>(random());
        }
        bytes -= contents.size();
        entries.emplace("ZelmarVek.app/Contents/Resources/part" + std::to_string(part), std::move(contents));
    }
    return *PaletteTemplateZIP::makeArchiveData(entries);
}

void write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PlistValue item(const std::string& version, const std::string& name, const Bytes& archive,
                const std::string& signature) {
    PlistDictionary entry;
    entry.set("version", PlistValue(version));
    entry.set("archive", PlistValue(name));
    entry.set("length", PlistValue(static_cast<std::int64_t>(archive.size())));
    entry.set("signature", PlistValue(signature));
    return PlistValue(std::move(entry));
}

// A feed folder of its own with its feed and archive, and the release bundle of build 100 that
// names it; removed with the object.
struct Feed {
    std::filesystem::path folder;
    platform::BundleInfo bundle;

    Feed(const std::string& archiveName, const Bytes& archive, const std::vector<std::string>& versions) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmar-update-check-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        write(folder / archiveName, archive);
        const std::string signature = base64Encode(test_support::signedByTestKey(archive));
        PlistArray items;
        for (const std::string& version : versions) {
            items.push_back(item(version, archiveName, archive, signature));
        }
        (void)writePlistFile(folder / "feed.plist", PlistValue(std::move(items)), PlistFormat::xml);
        const std::filesystem::path path = folder / "ZelmarVek.app";
        std::filesystem::create_directories(path / "Contents");
        const Bytes bundleInfo =
            info("100", "1.0",
                 {{std::string(app::kUpdateFeedURLKey), "file://" + (folder / "feed.plist").string()},
                  {std::string(app::kUpdatePublicKeyKey), base64Encode(test_support::kEd25519PublicKey)}});
        write(path / "Contents" / "Info.plist", bundleInfo);
        bundle = platform::BundleInfo::fromInfoDictionary(path, *readPlist(bundleInfo));
    }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    ~Feed() { std::filesystem::remove_all(folder); }
};

class ShownAlerts final : public platform::Alerts {
public:
    platform::ModalResponse runModal(const platform::Alert& alert) override {
        shown.push_back(alert.messageText);
        return platform::kAlertFirstButtonReturn;
    }
    void beginSheet(const platform::Alert& alert, platform::WindowNumber,
                    std::function<void(platform::ModalResponse)> completion) override {
        shown.push_back(alert.messageText);
        completion(platform::kAlertFirstButtonReturn);
    }
    std::vector<std::string> shown;
};

class NewestDelegate final : public platform::UpdaterDelegate {
public:
    std::set<std::string> allowedChannels() override { return {}; }
    platform::AppcastItem bestValidUpdate(const std::vector<platform::AppcastItem>& appcast) override {
        const platform::AppcastItem* best = nullptr;
        for (const platform::AppcastItem& item : appcast) {
            if (!best || platform::compareVersions(best->versionString, item.versionString) ==
                             platform::VersionOrder::ascending) {
                best = &item;
            }
        }
        return best ? *best : platform::AppcastItem::empty();
    }
    void willHandleShowingUpdate(const platform::AppcastItem&, platform::UserUpdateState) override {}
    void didReceiveUserAttention(const platform::AppcastItem&) override {}
    void userDidMakeChoice(const platform::AppcastItem&) override {}
    void willFinishUpdateSession() override {}
};

void runCheck(benchmark::State& state, const Feed& feed, const std::string& expected) {
    using Milliseconds = MainThreadTurns::Milliseconds;
    ManualExecutor main;
    ManualClock clock;
    SerialQueue work("co.orvento.Zelmar.update-checks");
    MainThreadTurns busy;
    double checks = 0;
    for (auto _ : state) {
        auto alerts = std::make_shared<ShownAlerts>();
        NewestDelegate delegate;
        const auto updater = app::releaseUpdaterFactory(feed.bundle, alerts, clock, main, work)(delegate);
        updater->startUpdater();
        const auto start = std::chrono::steady_clock::now();
        busy([&] { updater->checkForUpdates(); });
        while (alerts->shown.empty()) {
            if (!busy([&] { return main.runOne(); })) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        checks += Milliseconds(std::chrono::steady_clock::now() - start).count();
        if (!alerts->shown.front().starts_with(expected)) {
            state.SkipWithError(("the check showed " + alerts->shown.front()).c_str());
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["longest_turn_ms"] = busy.longest.count();
    state.counters["main_thread_ms"] = busy.total.count() / iterations;
    state.counters["check_ms"] = checks / iterations;
}

void BM_UpdateCheckOfA300MBArchive(benchmark::State& state) {
    static const Feed feed("large.zip", bundleArchive("300", "3.0", 300'000'000), {"300"});
    runCheck(state, feed, "Zelmar Vek 300 is available");
}
BENCHMARK(BM_UpdateCheckOfA300MBArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UpdateCheckOf1000ItemsNamingOneArchive(benchmark::State& state) {
    static const Feed feed = [] {
        std::vector<std::string> versions;
        for (int index = 0; index < 1000; ++index) {
            versions.push_back(std::to_string(1000 + index));
        }
        return Feed("old.zip", bundleArchive("50", "0.5", 2'000'000), versions);
    }();
    runCheck(state, feed, "Update Error!");
}
BENCHMARK(BM_UpdateCheckOf1000ItemsNamingOneArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
