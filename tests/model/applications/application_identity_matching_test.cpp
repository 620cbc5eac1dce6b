/*
 * Checks when pinned items, resolved items and running processes count as the same application,
 * and what a palette remembers about an application. Comparisons with a running application have
 * three answers: true for different, false for the same, and nullopt when the evidence does not
 * settle it. Much depends on the customization override: a resolved one with text replaces the
 * bundle identifier as the grouping identity, a resolved one without text lets the bundle decide,
 * and a pending or fallback one can leave the answer open.
 */
#include "model/applications/application_identity_matching.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {
namespace {

using Identifier = ApplicationGroupingIdentifier;
using Override = ApplicationCustomizationOverride;

// All items share this ID, so a reported difference cannot come from it. The result is
// dereferenced without a check, so the text has to stay a valid UUID.
const Uuid kItemID = *Uuid::fromString("12345678-0000-0000-0000-000000000000");

PaletteItem appItem(std::string path) {
    PaletteItem item = PaletteItem::makeBareItem(kItemID, PaletteItemKind(PaletteItemKind::app));
    item.path = std::move(path);
    return item;
}

// The default override means that customization has been looked up and supplied no custom
// identifier. The fixed display name matches the one in running(), so names cannot explain a
// difference.
ResolvedItem resolvedApp(std::string path, std::optional<std::string> bundle,
                         Override override = Override::resolved()) {
    // The path is needed twice, so it is copied here. Moving it into appItem would leave the URL
    // to be built from a moved-from string.
    ResolvedItem resolved{appItem(path), Url::fileURL(path, DirectoryHint::isDirectory)};
    resolved.applicationBundleIdentifier = std::move(bundle);
    resolved.applicationCustomizationOverride = std::move(override);
    resolved.displayName = "Tool";
    return resolved;
}

// Without a bundleURL argument the descriptor has no location, which matters wherever a path could
// settle an otherwise open comparison.
RunningApplicationDescriptor running(std::optional<std::string> bundle, Override override = Override::resolved(),
                                     std::optional<Url> bundleURL = std::nullopt) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = std::move(bundle);
    application.localizedName = "Tool";
    application.applicationCustomizationOverride = std::move(override);
    application.bundleURL = std::move(bundleURL);
    return application;
}

TEST(ApplicationIdentity, PinnedItemsDifferByTheirStrongestIdentity) {
    PaletteItem a = appItem("/Applications/Tool.app");
    PaletteItem b = appItem("/Applications/Renamed.app");
    // With no stronger identity set, the paths decide.
    EXPECT_TRUE(applicationIdentityDiffers(a, b));
    // Dot segments are resolved before comparing, so this path reduces to /Applications/Tool.app.
    EXPECT_FALSE(applicationIdentityDiffers(a, appItem("/Applications/./Other/../Tool.app")));

    a.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.tool");
    b.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.tool");
    a.applicationCustomizationFileIdentity = ApplicationCustomizationFileIdentity{"VOL", 7};
    b.applicationCustomizationFileIdentity = ApplicationCustomizationFileIdentity{"VOL", 7};
    // The paths still differ, Tool.app against Renamed.app, but the agreeing customization and
    // file identities outweigh them.
    EXPECT_FALSE(applicationIdentityDiffers(a, b));
    // Changing 7 to 8 is enough to separate the items, although the volume and the bundle
    // identifier still agree.
    b.applicationCustomizationFileIdentity.edit().documentIdentifier = 8;
    EXPECT_TRUE(applicationIdentityDiffers(a, b));
    b.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.other");
    EXPECT_TRUE(applicationIdentityDiffers(a, b));

    PaletteItem folder = PaletteItem::makeBareItem(kItemID, PaletteItemKind(PaletteItemKind::folder));
    PaletteItem otherFolder = folder;
    otherFolder.path = "/elsewhere";
    // The path carries identity only for applications: two folders with different paths do not
    // differ in application identity, whereas a folder and an application do.
    EXPECT_FALSE(applicationIdentityDiffers(folder, otherFolder));
    EXPECT_TRUE(applicationIdentityDiffers(folder, a));
}

TEST(ApplicationIdentity, IdentifierAgainstRunningApplication) {
    const Identifier bundle = Identifier::bundle("com.tool");
    EXPECT_EQ(differsFromRunningApplication(bundle, running("Com.Tool"), false), false);
    EXPECT_EQ(differsFromRunningApplication(bundle, running("com.other"), false), true);
    // A process without a bundle identifier counts as different, not as undecided.
    EXPECT_EQ(differsFromRunningApplication(bundle, running(std::nullopt), false), true);
    // While the override is pending, a custom identifier could still turn up, so equal bundles are
    // not enough and the answer is nullopt. Passing true as the last argument accepts the bundle
    // match anyway.
    EXPECT_EQ(differsFromRunningApplication(bundle, running("com.tool", Override::pending()), false), std::nullopt);
    EXPECT_EQ(differsFromRunningApplication(bundle, running("com.tool", Override::pending()), true), false);
    // The resolved "X" takes the place of the bundle identifier, so the process no longer belongs
    // to com.tool although its bundle is the same.
    EXPECT_EQ(differsFromRunningApplication(bundle, running("com.tool", Override::resolved("X")), false), true);
    EXPECT_EQ(
        differsFromRunningApplication(Identifier::custom("X"), running("com.tool", Override::resolved("X")), false),
        false);
    // The override is resolved without an identifier, so this is a definite difference and not an
    // open question.
    EXPECT_EQ(differsFromRunningApplication(Identifier::custom("X"), running("com.tool"), false), true);
}

TEST(ApplicationIdentity, ResolvedItemAgainstRunningApplication) {
    const ResolvedItem item = resolvedApp("/Applications/Tool.app", "com.tool");
    EXPECT_EQ(differsFromRunningApplication(item, running("COM.TOOL")), false);
    EXPECT_EQ(differsFromRunningApplication(item, running("com.other")), true);
    EXPECT_EQ(differsFromRunningApplication(item, running("com.tool", Override::resolved("custom"))), true);
    // A fallback override leaves matching bundles undecided. In the next check the process also
    // has the item's file URL, and that settles the question as the same application.
    EXPECT_EQ(differsFromRunningApplication(item, running("com.tool", Override::fallback())), std::nullopt);
    EXPECT_EQ(differsFromRunningApplication(
                  item, running("com.tool", Override::fallback(),
                                Url::fileURL("/Applications/Tool.app", DirectoryHint::isDirectory))),
              false);
    // Works on a copy whose bundle identifier still matches, showing that an item of another kind
    // differs whatever its other fields say.
    ResolvedItem folder = item;
    folder.item.edit().kind = PaletteItemKind(PaletteItemKind::folder);
    EXPECT_EQ(differsFromRunningApplication(folder, running("com.tool")), true);
}

TEST(ApplicationIdentity, SameBundleNeedsTheSamePath) {
    ResolvedItem item = resolvedApp("/Applications/Tool.app", "com.tool");
    RunningApplicationDescriptor application = running("com.tool");
    // No bundleURL is set, so the bundle has to be found from the executable: cutting
    // /Contents/MacOS/Tool leaves /Applications/Tool.app.
    application.executableURL = Url::fileURL("/Applications/Tool.app/Contents/MacOS/Tool");
    EXPECT_TRUE(isSameApplicationBundle(item, application));
    // A path given as icon source takes precedence over the item's own location. The bundle
    // identifiers still agree, but the paths now differ, and that is enough to make them separate
    // bundles.
    item.iconSource = std::string("/Volumes/Other/Tool.app");
    EXPECT_EQ(standardizedApplicationPath(item), "/Volumes/Other/Tool.app");
    EXPECT_FALSE(isSameApplicationBundle(item, application));
    // This executable lies in no application bundle, so there is no URL to return.
    application.executableURL = Url::fileURL("/usr/bin/tool");
    EXPECT_FALSE(standardizedApplicationBundleURL(std::nullopt, application.executableURL));
    // The extension is recognised in any case and keeps its spelling; only the dot segment is
    // removed.
    EXPECT_EQ(
        standardizedApplicationBundleURL(Url::fileURL("/Apps/./Big.APP", DirectoryHint::isDirectory), std::nullopt)
            ->path(),
        "/Apps/Big.APP");
}

TEST(PresentationItem, ApplicationCellsTellTheirIdentity) {
    // The cell says "Com.Tool" and the expected identifier "com.tool"; they are equal because
    // bundle identifiers ignore case.
    const PalettePresentationItem file{
        PalettePresentationItem::File{resolvedApp("/Applications/Tool.app", "Com.Tool")}};
    EXPECT_EQ(file.applicationGroupingIdentifier(), Identifier::bundle("com.tool"));
    EXPECT_EQ(file.applicationURL(), Url::fileURL("/Applications/Tool.app", DirectoryHint::isDirectory));
    // The resolved override decides the group here, so the bundle com.tool does not appear in the
    // identifier.
    const PalettePresentationItem custom{
        PalettePresentationItem::RunningApplication{running("com.tool", Override::resolved("Tool ID")), std::nullopt}};
    EXPECT_EQ(custom.applicationGroupingIdentifier(), Identifier::custom("Tool ID"));
    const PalettePresentationItem divider{PalettePresentationItem::Divider{PaletteItem::makeDivider(kItemID)}};
    EXPECT_FALSE(divider.applicationGroupingIdentifier());
    EXPECT_FALSE(divider.applicationURL());
}

TEST(SavedApplicationRecording, CustomApplicationsWithFixedPositionsAreRemembered) {
    PaletteConfiguration palette =
        PaletteConfiguration::makeNew("Apps", *Uuid::fromString("AAAAAAAA-0000-0000-0000-000000000001"));
    const std::string key = Identifier::custom("Tool ID").claimKey();
    // The palette holds a fixed position under the custom key, which is the situation in which the
    // application is to be remembered.
    palette.runningApplicationPositions = {{key, 2}};
    // The running application already resolves to "Tool ID", but its backing item is still
    // pending. Recording in that state stores nothing.
    ResolvedItem backing = resolvedApp("/Applications/Tool.app", "com.tool", Override::pending());
    backing.iconSource = std::string("/Applications/Tool.app");
    PalettePresentationItem cell{
        PalettePresentationItem::RunningApplication{running("com.tool", Override::resolved("Tool ID")), backing}};
    palette.recordSavedApplications({cell});
    EXPECT_TRUE(palette.runningApplicationClaimMetadata.empty());

    // This is a reference into the cell, so the change to the backing item is seen when the same
    // cell is recorded again below.
    auto& runningCell = std::get<PalettePresentationItem::RunningApplication>(cell.content.edit());
    runningCell.backingItem.edit().applicationCustomizationOverride = Override::resolved("Tool ID");
    palette.recordSavedApplications({cell});
    const auto saved = palette.savedApplicationDescriptor(key);
    // Stops the test here if nothing was saved, since the following lines dereference the result.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bundleIdentifier, "com.tool");
    EXPECT_EQ(saved->localizedName, "Tool");
    // The running descriptor has no bundleURL, so the location has to come from the backing item.
    EXPECT_EQ(saved->bundleURL, Url::fileURL("/Applications/Tool.app"));

    // The saved descriptor itself does not name "Tool ID", so the key is passed in. Recording
    // under an existing key replaces the entry, turning com.tool into com.tool.new.
    palette.recordSavedApplication(PalettePresentationItem{PalettePresentationItem::SavedApplication{
                                       SavedApplicationDescriptor{"com.tool.new", "New", std::nullopt}}},
                                   key);
    EXPECT_EQ(palette.savedApplicationBundleIdentifier(key), "com.tool.new");
}

} // namespace
} // namespace zelmar
