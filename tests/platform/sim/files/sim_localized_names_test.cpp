/*
 * Checks that the names of application bundles follow the locale of the simulated host, falling
 * back to the plain name where a bundle has no translation.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

class SimLocalizedNamesTest : public SimWorldTest {
protected:
    std::string localizedName(const std::string& identifier) const {
        const AppBundle* bundle = world->apps().bundle(identifier);
        return bundle != nullptr ? host.fileMetadata->localizedName(bundle->path.string()) : "(not installed)";
    }
};

// Photos declares a German name in its fixture bundle; Mail declares none.
TEST_F(SimLocalizedNamesTest, FixtureBundlesAreNamedInTheLocaleOfTheHost) {
    struct Case {
        std::string locale;
        std::string photos;
        std::string mail;
    };
    // A bare "de" finds the same German name as "de_DE", and French, which Photos does not
    // declare, falls back to "Photos".
    for (const Case& c : {Case{"en_US", "Photos", "Mail"}, Case{"de_DE", "Fotos", "Mail"}, Case{"de", "Fotos", "Mail"},
                          Case{"fr_FR", "Photos", "Mail"}}) {
        SCOPED_TRACE(c.locale);
        world->setLocaleIdentifier(c.locale);
        // The host is made again after the locale changes, so that its services are built for the
        // new one.
        host = makeHost(*world);
        EXPECT_EQ(localizedName("com.example.Photos"), c.photos);
        EXPECT_EQ(localizedName("com.example.Mail"), c.mail);
        // The display name stays "Photos" even in the German cases, where localizedName() gives
        // "Fotos".
        EXPECT_EQ(host.fileMetadata->displayName(world->apps().bundle("com.example.Photos")->path.string()), "Photos");
    }
}

} // namespace
} // namespace zelmar::platform::sim
