/*
 * Derives the product identity from the main bundle's information. The identifier is settled
 * first, since the development flag follows from it and the name from the flag.
 */
#include "app/core/identity/product_identity.h"

namespace zelmar::app {

ProductIdentity ProductIdentity::from(const platform::BundleInfo& bundle) {
    ProductIdentity identity;
    identity.bundleIdentifier = bundle.identifierOrDevelopment();
    identity.isDevelopmentBuild = identity.bundleIdentifier == platform::kDevelopmentBundleIdentifier;
    identity.displayName = identity.isDevelopmentBuild ? "Zelmar Vek Dev" : "Zelmar Vek";
    return identity;
}

} // namespace zelmar::app
