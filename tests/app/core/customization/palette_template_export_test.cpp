/*
 * Exports palette templates through the launched app's own transfer component and checks both
 * outcomes. A customization with an icon document is put in the store, a template is made from its
 * palette, and archiving that template must fail with the invalid-renderings error and a log line
 * naming the document. A template without icons then archives normally through the same component.
 */
#include "support/app/app_core_fixture.h"

#include "items/customization/templates/palette_template_document_error.h"

#include "support/foundation/run_for.h"
#include "support/store/store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using test_support::uuidNumber;

class PaletteTemplateExportTest : public AppCoreTest {
protected:
    // Runs the asynchronous export to its end on the test's executor, so tests can treat it as a
    // plain call.
    Expected<PaletteTemplateArchive, Error> archive(std::vector<PaletteTemplate> templates) {
        std::optional<Expected<PaletteTemplateArchive, Error>> result;
        // The lambda captures nothing and takes its inputs as parameters, because parameters are
        // kept in the coroutine frame while captures would live in the lambda object. The out
        // pointer stays valid since this function waits before returning.
        const auto run = [](std::shared_ptr<PaletteTemplateTransfer> transfer, std::vector<PaletteTemplate> exported,
                            std::optional<Expected<PaletteTemplateArchive, Error>>* out) -> Task<void> {
            *out = co_await transfer->makeTemplateArchive(std::move(exported));
        };
        spawn(executor, run(components().items.paletteTemplateTransfer, std::move(templates), &result));
        test_support::runUntil(executor, [&result] { return result.has_value(); });
        // If the wait ends without a result, the caller sees a cancelled error, which the tests
        // cannot mistake for success or for invalid renderings.
        return result.value_or(unexpected(Error::cancelled()));
    }
};

// An export archives the renderings of the icon documents it holds, so it asks the program's custom
// icons for them first; without Icon Composer and without renderings on disk there are none, and
// the export fails as a document without its renderings.
TEST_F(PaletteTemplateExportTest, AnExportOfAnIconDocumentWithoutRenderingsFailsThroughTheCustomIcons) {
    launch();
    PaletteConfiguration palette = testing::makePalette(100, "Work");
    palette.items = {PaletteItem::makeDivider(uuidNumber(101))};
    const CustomIconAssetReference document{uuidNumber(500), CustomIconAssetFormat::icon, false};
    ItemCustomization customization = testing::makeItemCustomization(10, palette.id, uuidNumber(101));
    customization.setIconReference(document, ItemCustomizationAppearance::all);
    // The palette holds just a divider; the icon reaches the template through this stored
    // customization, so it must be set before makeExportTemplate.
    components().store.store->setItemCustomizations({customization});

    const PaletteTemplate exported = components().items.paletteTemplateTransfer->makeExportTemplate(palette);
    // Without this check, a template that lost its icon would make the later failure impossible to
    // interpret.
    ASSERT_EQ(exported.customIconAssetReferences(), (std::set<CustomIconAssetReference>{document}));
    const Expected<PaletteTemplateArchive, Error> failed = archive({exported});
    ASSERT_FALSE(failed);
    const Error invalidRenderings = PaletteTemplateDocumentError::invalidRenderings().toError();
    EXPECT_TRUE(failed.error().is(invalidRenderings.domain, invalidRenderings.code))
        << failed.error().debugDescription();
    const std::vector<std::string> logged = log.messages("storage");
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "Cannot export Icon Composer asset without complete renderings: " + document.id.uuidString()),
              logged.end())
        << ::testing::PrintToString(logged);

    // Succeeding right after the failure ties the error to the icon document and shows that the
    // transfer still works.
    const Expected<PaletteTemplateArchive, Error> plain = archive({testing::makeTemplate(700, "Plain")});
    ASSERT_TRUE(plain) << plain.error().debugDescription();
    EXPECT_TRUE(plain->iconAssets.empty());
}

} // namespace
} // namespace zelmar::app
