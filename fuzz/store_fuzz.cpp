// The settings store's load under arbitrary stored settings. Besides "never crash", it checks the
// promises the program's start relies on:
// - a load repairs in one go: loading again what the first load left writes nothing;
// - writing every domain back loses nothing: a load after a full write reads the same records.
//
// The input is a property list whose top-level dictionary becomes the application's defaults.

#include "counting_defaults_backend.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

namespace {

using namespace zelmar;
using fuzz::CountingBackend;
using fuzz::require;

std::unique_ptr<ZelmarStore> load(const std::shared_ptr<CountingBackend>& backend) {
    ZelmarStore::Configuration configuration;
    configuration.backend = backend;
    configuration.persistsFirstLaunchCompletion = false;
    return ZelmarStore::load(std::move(configuration));
}

bool sameRecords(const ZelmarStore& a, const ZelmarStore& b) {
    return a.global() == b.global() && a.displayRecords() == b.displayRecords() && a.palettes() == b.palettes() &&
           a.appearancePresets() == b.appearancePresets() && a.paletteTemplates() == b.paletteTemplates() &&
           a.itemCustomizations() == b.itemCustomizations();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::info));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::shared_ptr<CountingBackend> backend = fuzz::countingBackendFrom(std::span(data, size));
    if (!backend) {
        return 0;
    }

    const auto first = load(backend);
    first->flushPendingWrites();
    backend->writes = 0;
    const auto second = load(backend);
    second->flushPendingWrites();
    require(backend->writes == 0);

    for (const ZelmarStore::Domain domain : ZelmarStore::allDomains) {
        second->writeDomain(domain);
    }
    const auto third = load(backend);
    require(sameRecords(*second, *third));
    return 0;
}
