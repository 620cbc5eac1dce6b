#pragma once

// Values for palette template archive tests: item and asset ids, a decoding image codec, a
// complete Icon Composer render set and a customization that gives one palette item an icon.

#include "items/customization/templates/palette_template_archive.h"
#include "model/customization/icon_composer_variant.h"
#include "platform/linux/images/linux_image_codec.h"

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

} // namespace zelmar::testing::archive_values
