// File events about the Dock's application bundles and the application folders, as the file-event
// service reports them for paths anyone can create. Input: one event per line, its flags as eight
// hexadecimal digits, a blank, then its path. Besides "never crash" it checks that a batch names
// only planned applications, that every application to plan again is also reported changed, that
// lost events report every application, and that the folder observation ignores history-done
// events and never ignores lost ones.

#include "fuzz_support.h"

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"
#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery_observation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace zelmar;
using fuzz::require;
namespace Flag = platform::FileEventFlag;

namespace {

// Two applications in one folder and one elsewhere, planned as their watch plans would be.
const DockBundleEventIndex& index() {
    static const DockBundleEventIndex made = [] {
        DockBundlePlans plans;
        for (const char* bundle :
             {"/Applications/Mail.app", "/Applications/Tools/Maps.app", "/Users/me/Apps/Notes.app"}) {
            DockBundleApplicationPlan plan;
            for (const char* file : {"/Contents/Info.plist", "/Contents/Info-macos.plist", "/Info.plist"}) {
                plan.metadataPaths.insert(std::string(bundle) + file);
            }
            plan.directoryPaths = {bundle, std::string(bundle) + "/Contents",
                                   std::string(bundle) + "/Contents/Resources"};
            plans.emplace(Url::fileURL(std::string(bundle) + "/"), plan);
        }
        return DockBundleEventIndex::make(plans);
    }();
    return made;
}

std::vector<platform::FileEvent> events(std::string_view text) {
    std::vector<platform::FileEvent> parsed;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() < 9) {
            continue;
        }
        std::uint32_t flags = 0;
        for (const char digit : line.substr(0, 8)) {
            const int value = digit >= 'a' ? digit - 'a' + 10 : digit >= 'A' ? digit - 'A' + 10 : digit - '0';
            flags = (flags << 4) | static_cast<std::uint32_t>(value & 0xF);
        }
        parsed.push_back({std::string(line.substr(9)), flags});
    }
    return parsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<platform::FileEvent> batch = events(fuzz::text({data, size}));
    const DockBundleEventClassification classified = classifyDockBundleEvents(index(), batch);
    for (const Url& url : classified.changed) {
        require(index().allURLs.contains(url));
    }
    for (const Url& url : classified.toInspect) {
        require(classified.changed.contains(url));
    }
    bool lost = false;
    for (const platform::FileEvent& event : batch) {
        const bool relevant = ZelmarVekHandoffApplicationDiscoveryObservation::isRelevant(event.path, event.flags);
        if ((event.flags & Flag::historyDone) != 0) {
            require(!relevant);
        } else if ((event.flags & (Flag::userDropped | Flag::kernelDropped | Flag::idsWrapped)) != 0) {
            require(relevant);
            lost = true;
        }
    }
    if (lost) {
        require(classified.changed == index().allURLs);
    }
    return 0;
}
