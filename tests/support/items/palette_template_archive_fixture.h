#pragma once

// Values for palette template archive tests: item and asset ids, a decoding image codec, a
// complete Icon Composer render set, a customization that gives one palette item an icon, and a
// way to damage one entry of ZIP bytes so that inflating it fails.

#include "items/customization/templates/palette_template_archive.h"
#include "model/customization/icon_composer_variant.h"
#include "platform/linux/images/linux_image_codec.h"

#include <cstdint>
#include <string_view>

namespace zelmar::testing::archive_values {

using Format = CustomIconAssetFormat;

inline const Uuid kFirstItem = *Uuid::fromString("aaaaaaaa-1111-4111-8111-111111111111");
inline const Uuid kSecondItem = *Uuid::fromString("aaaaaaaa-2222-4222-8222-222222222222");
inline const Uuid kPNGAsset = *Uuid::fromString("bbbbbbbb-1111-4111-8111-111111111111");
inline const Uuid kIconAsset = *Uuid::fromString("bbbbbbbb-2222-4222-8222-222222222222");

inline const platform::ImageCodec& codec() {
    static const platform::linux_host::LinuxImageCodec instance;
    return instance;
}

inline IconComposerRenderSet renderSet() {
    static const Bytes rendering = *codec().encodePNG(*ImageRepresentation::filled(1024, 1024, {0, 128, 0, 255}));
    IconComposerRenderSet set;
    set.metadata.macOSMajorVersion = 26;
    for (const auto& variant : IconComposerVariant::allVariants()) {
        set.files[variant.renderingFileName()] = rendering;
    }
    return set;
}

inline ItemCustomization iconFor(const Uuid& itemID, CustomIconAssetReference icon) {
    ItemCustomization made;
    made.id = Uuid::random();
    made.target = ItemCustomizationTarget::paletteItem(Uuid::random(), itemID);
    made.allIcon = icon;
    return made;
}

// Gives the entry of that name a wrong checksum, in its local header and in the directory, so that
// the archive still opens and only inflating that entry fails. False when no entry has the name.
inline bool damageEntryChecksum(Bytes& archive, std::string_view name) {
    const auto read = [&](std::size_t at, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t index = width; index-- > 0;) {
            value = (value << 8) | archive[at + index];
        }
        return value;
    };
    const auto named = [&](std::size_t at, std::size_t length) {
        return at + length <= archive.size() &&
               std::string_view(reinterpret_cast<const char*>(archive.data() + at), length) == name;
    };
    bool damaged = false;
    for (std::size_t at = 0; at + 46 <= archive.size(); ++at) {
        std::size_t checksum = 0;
        if (read(at, 4) == 0x04034b50 && named(at + 30, read(at + 26, 2))) {
            checksum = at + 14;
        } else if (read(at, 4) == 0x02014b50 && named(at + 46, read(at + 28, 2))) {
            checksum = at + 16;
        } else {
            continue;
        }
        archive[checksum] ^= 0xff;
        damaged = true;
    }
    return damaged;
}

} // namespace zelmar::testing::archive_values
