/*
 * Tests the rules an archive must meet in memory, before any ZIP is involved. The table-driven
 * test takes a fresh valid archive, applies one change and compares the kind of the error, or
 * expects success; since validation stops at the first broken rule, a case with two faults also
 * fixes the order of the checks. Two further tests cover cancellation and the choice of assets
 * that the given templates refer to.
 */
#include "items/customization/templates/palette_template_archive.h"

#include "items/customization/templates/palette_template_document_error.h"

#include "support/items/palette_template_archive_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace zelmar {
namespace {

using Kind = PaletteTemplateDocumentError::Kind;

using namespace testing::archive_values;

// Has a custom name and no icon, so it needs no asset. When a case that adds one is refused, the
// cause is the item it targets.
ItemCustomization renamed(const Uuid& itemID) {
    ItemCustomization made = iconFor(itemID, {});
    made.allIcon.reset();
    made.customName = "Renamed";
    return made;
}

// One template with two items, the first carrying a PNG icon, and that icon's asset.
struct Archive {
    std::vector<PaletteTemplate> templates;
    std::vector<CustomIconArchiveAsset> assets;

    // Builds new values on each call, so a case's change cannot leak into the next. The PNG asset
    // holds the single byte 1 and still passes the valid case: validation does not decode a plain
    // image, though it does notice damaged renderings.
    static Archive valid() {
        PaletteTemplate work;
        work.id = Uuid::random();
        work.name = "Work";
        PaletteTemplateSettings settings;
        settings.items = {PaletteItem::makeDivider(kFirstItem), PaletteItem::makeDivider(kSecondItem)};
        work.settings = settings;
        work.itemCustomizations = {iconFor(kFirstItem, {kPNGAsset, Format::png, false})};
        return Archive{{work}, {{kPNGAsset, Format::png, {{"", Bytes{1}}}, std::nullopt}}};
    }

    // Needs at least one template, so a change that clears the list must not call this afterwards.
    PaletteTemplate& work() { return templates.front(); }
    std::vector<ItemCustomization>& customizations() { return work().itemCustomizations; }
};

// No item refers to this package until a case adds a customization for it, as usedPackage does.
CustomIconArchiveAsset iconAsset(std::optional<IconComposerRenderSet> renderings) {
    return {kIconAsset, Format::icon, {{"icon.json", Bytes{'{', '}'}}}, std::move(renderings)};
}

struct ValidationCase {
    const char* name;
    std::function<void(Archive&)> change;
    // No value means that the changed archive must still pass.
    std::optional<Kind> failure;
};

class PaletteTemplateArchiveValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(PaletteTemplateArchiveValidation, StopsAtTheFirstBrokenRule) {
    const ValidationCase& c = GetParam();
    Archive archive = Archive::valid();
    c.change(archive);

    const auto result =
        PaletteTemplateArchive::validate(archive.templates, archive.assets, codec(), [] { return false; });

    if (!c.failure) {
        EXPECT_TRUE(result) << result.error().debugDescription();
        return;
    }
    ASSERT_FALSE(result);
    const auto error = PaletteTemplateDocumentError::fromError(result.error());
    // A failure of another sort, such as a cancellation, has no document error kind to compare, so
    // this stops the test before the value is read.
    ASSERT_TRUE(error) << result.error().debugDescription();
    EXPECT_EQ(error->kind(), *c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    PaletteTemplateArchive, PaletteTemplateArchiveValidation,
    ::testing::Values(
        ValidationCase{"valid", [](Archive&) {}, std::nullopt},
        ValidationCase{"noTemplates", [](Archive& a) { a.templates.clear(); }, Kind::emptyTemplates},
        ValidationCase{"blankName", [](Archive& a) { a.work().name = " \n\t "; }, Kind::emptyName},
        ValidationCase{"longName", [](Archive& a) { a.work().name = std::string(200, 'w'); }, std::nullopt},
        ValidationCase{"namesBeforeAssets",
                       [](Archive& a) {
                           // Two faults at once: the second template has a blank name and an asset
                           // appears twice. The result is emptyName and not invalidCustomizations,
                           // so the names of all templates are checked before the assets.
                           a.templates.push_back(a.work());
                           a.templates.back().name = "\n";
                           a.assets.push_back(a.assets.front());
                       },
                       Kind::emptyName},
        ValidationCase{"equalAssetsTwice", [](Archive& a) { a.assets.push_back(a.assets.front()); },
                       Kind::invalidCustomizations},
        ValidationCase{"imageWithNamedFile",
                       [](Archive& a) {
                           // A single-image asset keeps its file under the empty name; giving it a
                           // name is allowed only in a package.
                           a.assets.front().files = {{"Icon.png", Bytes{1}}};
                       },
                       Kind::invalidCustomizations},
        ValidationCase{"imageWithRenderings", [](Archive& a) { a.assets.front().renderings = renderSet(); },
                       Kind::invalidCustomizations},
        ValidationCase{"packageWithoutRenderings", [](Archive& a) { a.assets.push_back(iconAsset(std::nullopt)); },
                       Kind::invalidRenderings},
        ValidationCase{"packageWithDamagedRenderings",
                       [](Archive& a) {
                           auto damaged = renderSet();
                           // One unreadable image is enough; the rest of the set stays intact.
                           damaged.files.begin()->second = Bytes{1, 2, 3};
                           a.assets.push_back(iconAsset(damaged));
                       },
                       Kind::invalidRenderings},
        ValidationCase{"packageClimbingOut",
                       [](Archive& a) {
                           // The renderings are valid, so the path that leaves the package is the
                           // remaining fault.
                           auto asset = iconAsset(renderSet());
                           asset.files.emplace("../escape", Bytes{1});
                           a.assets.push_back(asset);
                       },
                       Kind::invalidCustomizations},
        ValidationCase{"usedPackage",
                       [](Archive& a) {
                           a.assets.push_back(iconAsset(renderSet()));
                           a.customizations().push_back(iconFor(kSecondItem, {kIconAsset, Format::icon, false}));
                       },
                       std::nullopt},
        ValidationCase{"applicationTarget",
                       [](Archive& a) {
                           // A template's customizations must target items of that same template.
                           // The icon and its asset still match here, but an application is not
                           // such an item.
                           a.customizations().front().target = ItemCustomizationTarget::application(
                               ApplicationCustomizationIdentifier::bundleIdentifier("com.example.tool"));
                       },
                       Kind::invalidCustomizations},
        ValidationCase{"foreignItem", [](Archive& a) { a.customizations().push_back(renamed(Uuid::random())); },
                       Kind::invalidCustomizations},
        ValidationCase{"sameItemTwice", [](Archive& a) { a.customizations().push_back(renamed(kFirstItem)); },
                       Kind::invalidCustomizations},
        ValidationCase{"formatMismatch", [](Archive& a) { a.assets.front().format = Format::icns; },
                       Kind::invalidCustomizations},
        ValidationCase{"missingAsset", [](Archive& a) { a.assets.clear(); }, Kind::invalidCustomizations},
        ValidationCase{"unusedAsset",
                       [](Archive& a) {
                           // Nothing refers to this asset, and validation lets it pass. The ZIP
                           // reader refuses the same situation.
                           a.assets.push_back({Uuid::random(), Format::icns, {{"", Bytes{2}}}, std::nullopt});
                       },
                       std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteTemplateArchive, ACancelledTaskEndsTheValidationBeforeTheFirstAsset) {
    // The archive is valid and would pass if left to finish, so the error can come only from the
    // callback.
    const Archive archive = Archive::valid();

    const auto result =
        PaletteTemplateArchive::validate(archive.templates, archive.assets, codec(), [] { return true; });

    ASSERT_FALSE(result);
    EXPECT_TRUE(isCancellation(result.error()));
}

TEST(PaletteTemplateArchive, TheArchiveOfChosenTemplatesKeepsOnlyTheAssetsTheyUse) {
    Archive archive = Archive::valid();
    const CustomIconArchiveAsset unused{Uuid::random(), Format::icns, {{"", Bytes{2}}}, std::nullopt};
    // Used and unused assets alternate, so the result shows both the filtering and the order.
    archive.assets = {unused, archive.assets.front(), unused, archive.assets.front()};

    const auto built = PaletteTemplateArchive::withReferencedAssets(archive.templates, archive.assets);

    EXPECT_EQ(built.version, 1);
    EXPECT_EQ(built.templates, archive.templates);
    // Positions 1 and 3 remain, in their original order. They are equal, and both are kept:
    // duplicates are not merged here but are refused later by validate, as equalAssetsTwice shows.
    EXPECT_EQ(built.iconAssets, (std::vector<CustomIconArchiveAsset>{archive.assets[1], archive.assets[3]}));
}

} // namespace
} // namespace zelmar
