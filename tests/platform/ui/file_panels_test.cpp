#include "platform/ui/file_panels.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(ContentTypeExtension, KnowsTheTypesThePanelsAskFor) {
    EXPECT_EQ(contentTypeExtension(ContentType::palettes), "zelmarvekpalettes");
    EXPECT_EQ(contentTypeExtension(ContentType::applicationBundle), "app");
    EXPECT_EQ(contentTypeExtension(ContentType::iconComposerIcon), "icon");
    EXPECT_EQ(contentTypeExtension(ContentType::folder), "");
    EXPECT_EQ(contentTypeExtension("public.mp3"), std::nullopt);
}

} // namespace
} // namespace zelmar::platform
