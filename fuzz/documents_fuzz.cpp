// Documents from outside above their containers: the macOS Dock's preference domain, a palette
// template document (the manifest and records inside the ZIP), a file-move recovery record, an
// Icon Composer render set folder and a custom icon package. Besides "never crash", it checks:
// - Dock import: every imported item writes and reads back; merged into the Dock preset's
//   configuration, no file-system path is there twice, and merging again adds none;
// - template document: a document that reads writes a file that reads back as the same document;
// - recovery record: a record that decodes encodes to one that decodes to the same record;
// - render set and icon package: the readers ask only for paths inside their folder, and a render
//   set that reads holds every rendering and passes its own validation.
//
// The first byte picks the document. The Dock domain is a property list; the recovery record is
// JSON; the others are files as parts (fuzz_files.h): the entries of the template's ZIP, the files
// of the render set's folder (given "manifest.txt", it is read in the manifest form) and of the
// package.

#include "fuzz_files.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "dock/preferences/zelmar_vek_dock_import.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "items/customization/icons/custom_icon_asset_files.h"
#include "items/customization/icons/icon_composer_render_set.h"
#include "items/customization/templates/palette_template_document.h"
#include "items/customization/templates/palette_template_zip.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "model/customization/icon_composer_variant.h"
#include "model/templates/palette_preset.h"

namespace {

using namespace zelmar;
using fuzz::require;

const fuzz::SignatureImageCodec kCodec;

void checkItemCoding(const PaletteItem& item) {
    const PlistValue encoded = encodePlist(item);
    require(decodePlist<PaletteItem>(encoded) == item);
}

std::size_t fileSystemItemCount(const PaletteConfiguration& configuration) {
    std::set<std::string> paths;
    std::size_t count = 0;
    for (const PaletteItem& item : configuration.items) {
        if (item.isFileSystemItem()) {
            require(paths.insert(item.path).second);
            ++count;
        }
    }
    return count;
}

void fuzzDockDomain(std::span<const std::uint8_t> data) {
    const Expected<PlistValue, Error> value = readPlist(data);
    const PlistDictionary* domain = value ? value->asDictionary() : nullptr;
    if (domain == nullptr) {
        return;
    }
    const ZelmarVekDockImport imported = ZelmarVekDockImport::parse(*domain);
    for (const auto* list : {&imported.applications, &imported.otherItems}) {
        for (const PaletteItem& item : *list) {
            checkItemCoding(item);
        }
    }
    require(!imported.tileSize || (*imported.tileSize >= 16 && *imported.tileSize <= 128));
    PaletteConfiguration prepared;
    PalettePreset::dockCopyFromMacOS().configurationChanges(prepared);
    const PaletteConfiguration merged = imported.mergeItems(prepared);
    const std::size_t count = fileSystemItemCount(merged);
    require(fileSystemItemCount(imported.mergeItems(merged)) == count);
    const PlistValue encoded = encodePlist(merged);
    require(encodePlist(decodePlist<PaletteConfiguration>(encoded)) == encoded);
}

void fuzzTemplateDocument(std::span<const std::uint8_t> data) {
    PaletteTemplateZIP::Entries entries;
    for (const fuzz::Part& part : fuzz::parts(data)) {
        entries[part.name] = Bytes(part.bytes.begin(), part.bytes.end());
    }
    const Expected<Bytes, Error> file = PaletteTemplateZIP::makeArchiveData(entries);
    if (!file) {
        return;
    }
    const Expected<PaletteTemplateDocument, Error> document = PaletteTemplateDocument::read(*file, kCodec);
    if (!document) {
        return;
    }
    const Expected<Bytes, Error> written = document->fileContents(kCodec);
    require(written.has_value());
    const Expected<PaletteTemplateDocument, Error> reread = PaletteTemplateDocument::read(*written, kCodec);
    require(reread.has_value() && *reread == *document);
}

void fuzzRecoveryRecord(std::span<const std::uint8_t> data) {
    const Expected<FileMoveRecoveryRecord, Error> record = FileMoveRecoveryRecord::decode(fuzz::text(data));
    if (!record) {
        return;
    }
    const Expected<FileMoveRecoveryRecord, Error> again = FileMoveRecoveryRecord::decode(record->encoded());
    require(again.has_value() && *again == *record);
    (void)record->retainedItem();
}

void fuzzRenderSet(std::span<const std::uint8_t> data) {
    constexpr std::string_view kFolder = "/Renderings";
    fuzz::MemoryFiles files;
    std::optional<std::int64_t> macOSMajorVersion;
    for (const fuzz::Part& part : fuzz::parts(data)) {
        files.add(std::string(kFolder) + "/" + part.name, part.bytes);
        if (part.name == IconComposerRenderSet::kManifestFileName) {
            macOSMajorVersion = 26;
        }
    }
    const auto renderSet = IconComposerRenderSet::read(std::string(kFolder), macOSMajorVersion, files, kCodec);
    require(files.onlyAskedWithin(std::string(kFolder)));
    if (!renderSet) {
        return;
    }
    require(renderSet->files.size() == IconComposerVariant::allVariants().size());
    require(renderSet->validate(kCodec).has_value());
}

void fuzzIconPackage(std::span<const std::uint8_t> data) {
    constexpr std::string_view kPackage = "/Icons/Fuzz.icon";
    fuzz::MemoryFiles files;
    for (const fuzz::Part& part : fuzz::parts(data)) {
        files.add(std::string(kPackage) + "/" + part.name, part.bytes);
    }
    (void)isValidCustomIconAsset(Url::fileURL(kPackage, DirectoryHint::isDirectory), CustomIconAssetFormat::icon, files,
                                 kCodec);
    require(files.onlyAskedWithin(std::string(kPackage)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size,
                          {fuzzDockDomain, fuzzTemplateDocument, fuzzRecoveryRecord, fuzzRenderSet, fuzzIconPackage});
}
