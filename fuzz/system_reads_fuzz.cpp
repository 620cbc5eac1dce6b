// What this system reads from files other programs write: the app-switcher suite it shares with the
// companion application, the Finder's folders-first sorting preference and the kernel's boot
// identifier. Besides "never crash", it checks that:
// - publishing palette frames into the suite, whatever file the companion left there, stores
//   exactly those frames and keeps every other key a readable file held;
// - the Finder preference reads as set exactly when the stored domain holds a Boolean true under
//   its key;
// - a boot identifier reads exactly when its text, without trailing newlines and spaces, is a UUID,
//   and what reads prints as a UUID that reads back the same.
//
// The first byte picks the file; the rest is its contents, written to a private temporary folder.

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/shell/paravel_coordination.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/error.h"
#include "items/folder_contents/finder_sorting_preference.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"

namespace {

using namespace zelmar;
using fuzz::require;
using platform::linux_host::FilePreferences;
using platform::linux_host::PreferenceFile;

// A folder made once per process, emptied before each input and removed when the process exits.
class ScratchFolder {
public:
    ScratchFolder() {
        char folder[] = "/tmp/zelmarvek-system-reads-fuzz.XXXXXX";
        require(::mkdtemp(folder) != nullptr);
        path_ = folder;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& emptied() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::filesystem::remove_all(entry.path());
        }
        return path_;
    }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratch() {
    static const ScratchFolder folder;
    return folder.emptied();
}

void write(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    require(file.good());
}

// The domain's stored dictionary, as a fresh reader of the folder finds it.
Expected<PlistDictionary, Error> stored(const std::filesystem::path& folder, std::string_view domain) {
    return PreferenceFile(folder, domain).load();
}

void fuzzAppSwitcherSuite(std::span<const std::uint8_t> data) {
    using app::ParavelCoordination;
    const std::filesystem::path& folder = scratch();
    write(folder / PreferenceFile::fileName(ParavelCoordination::kSuiteName), data);
    const Expected<PlistDictionary, Error> before = stored(folder, ParavelCoordination::kSuiteName);
    const std::vector<ParavelPaletteFrame> frames{
        {Uuid::fromString("6F1C9A52-3B7E-4D28-9C41-2E8B5A7D0F13").value(), Rect{0, 0, 1280, 72}},
        {Uuid::fromString("0A4B8C2D-7E1F-4A3B-8C5D-9E6F7A8B1C2D").value(), Rect{-1920, 300, 64, 540}}};
    std::vector<std::string> published;
    {
        ManualExecutor main;
        ManualClock clock;
        FilePreferences preferences(folder, main);
        ParavelCoordination::Environment environment;
        environment.defaults = preferences.suite(ParavelCoordination::kSuiteName);
        require(environment.defaults != nullptr);
        environment.isApplicationRunning = [](const std::string&) { return true; };
        environment.notificationPoster = [](const std::string&) {};
        const auto coordination = ParavelCoordination::create(std::move(environment), main, clock, Duration::zero());
        coordination->start();
        coordination->updatePaletteFrames(frames);
        main.runUntilIdle();
        published = coordination->currentFrameStrings();
        require(published.size() == frames.size());
    }
    const Expected<PlistDictionary, Error> after = stored(folder, ParavelCoordination::kSuiteName);
    require(after.has_value());
    const PlistValue* kept = after->find(ParavelCoordination::kFramesKey);
    require(kept != nullptr && kept->asArray() != nullptr && kept->asArray()->size() == published.size());
    for (std::size_t index = 0; index < published.size(); ++index) {
        require((*kept->asArray())[index] == PlistValue(published[index]));
    }
    if (before) {
        for (const auto& [key, value] : *before) {
            const std::string_view name = key;
            const PlistValue* still = after->find(name);
            require(name == ParavelCoordination::kFramesKey || (still != nullptr && *still == value));
        }
    }
}

void fuzzFinderPreference(std::span<const std::uint8_t> data) {
    const std::filesystem::path& folder = scratch();
    write(folder / PreferenceFile::fileName(platform::PreferenceDomains::finder), data);
    const Expected<PlistDictionary, Error> domain = stored(folder, platform::PreferenceDomains::finder);
    const PlistValue* value = domain ? domain->find("_FXSortFoldersFirst") : nullptr;
    const bool expected = value != nullptr && value->isBoolean() && *value->asBool();
    ManualExecutor main;
    FilePreferences preferences(folder, main);
    require(finderSortsFoldersFirst(preferences) == expected);
    main.runUntilIdle();
}

void fuzzBootSession(std::span<const std::uint8_t> data) {
    const std::filesystem::path file = scratch() / "boot_id";
    write(file, data);
    std::string text(fuzz::text(data));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    const Expected<Uuid, Error> boot = platform::linux_host::readBootSessionUUID(file);
    require(boot.has_value() == Uuid::fromString(text).has_value());
    if (boot) {
        require(Uuid::fromString(boot->uuidString()) == *boot);
    } else {
        require(boot.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::debug));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size, {fuzzAppSwitcherSuite, fuzzFinderPreference, fuzzBootSession});
}
