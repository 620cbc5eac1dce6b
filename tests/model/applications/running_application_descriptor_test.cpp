/*
 * Pins down two orders for running applications: by name with a chain of tie-breakers, and by
 * launch ordinal with further fields deciding between equal ordinals.
 */
#include "model/applications/running_application_descriptor.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

RunningApplicationDescriptor application(std::string name, std::optional<std::string> bundleIdentifier,
                                         std::int32_t process, std::uint64_t ordinal = 0) {
    RunningApplicationDescriptor made;
    made.localizedName = std::move(name);
    made.id.bundleIdentifier = std::move(bundleIdentifier);
    made.id.processIdentifier = process;
    made.launchOrdinal = ordinal;
    return made;
}

TEST(RunningApplicationDescriptorOrder, ByNameThenBundleProcessSerialAndWorkspaceIdentifier) {
    // Each descriptor copies the previous one and changes one field, so neighbours in the list are
    // told apart by that field alone. The serials {0, 1} and {1, 0} show that the first part
    // weighs more.
    auto withSerial = application("Same", "com.example.a", 5);
    withSerial.id.applicationSerialNumber = RunningApplicationSerialNumber{0, 1};
    auto laterSerial = withSerial;
    laterSerial.id.applicationSerialNumber = RunningApplicationSerialNumber{1, 0};
    auto withWorkspace = laterSerial;
    withWorkspace.id.workspaceApplicationIdentifier = *Uuid::fromString("00000000-0000-0000-0000-000000000001");

    // Digits in names compare as numbers, so "File 2" precedes "File 10" although its bundle and
    // process would sort later. A missing bundle, serial number or workspace identifier comes
    // before a present one, and the bundle outranks the process: the entry without a bundle has
    // process 9 and still precedes process 3.
    const std::vector<RunningApplicationDescriptor> ascending{application("File 2", "com.example.z", 9),
                                                              application("File 10", "com.example.a", 1),
                                                              application("Same", std::nullopt, 9),
                                                              application("Same", "com.example.a", 3),
                                                              application("Same", "com.example.a", 5),
                                                              withSerial,
                                                              laterSerial,
                                                              withWorkspace};
    // Writing index + 1 on the left avoids subtracting from an unsigned size. Each pair is tested
    // both ways, so a tie would fail too.
    for (std::size_t index = 0; index + 1 < ascending.size(); ++index) {
        EXPECT_TRUE(precedesByName(ascending[index], ascending[index + 1])) << index;
        EXPECT_FALSE(precedesByName(ascending[index + 1], ascending[index])) << index;
    }
    // Nothing may precede itself; sorting with the standard library depends on that.
    EXPECT_FALSE(precedesByName(withSerial, withSerial));
}

TEST(RunningApplicationDescriptorOrder, LaunchOrderPutsTheEarlierLaunchFirst) {
    // Ordinal 1 beats 2 although name, bundle and process all point the other way.
    EXPECT_TRUE(
        precedesInLaunchOrder(application("Zed", "com.example.z", 9, 1), application("Abe", "com.example.a", 1, 2)));
    // With equal ordinals, Abe comes first despite the higher process number, so the process is
    // not the next criterion.
    EXPECT_TRUE(
        precedesInLaunchOrder(application("Abe", "com.example.a", 9, 3), application("Zed", "com.example.z", 1, 3)));
}

} // namespace
} // namespace zelmar
