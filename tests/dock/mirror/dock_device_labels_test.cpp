#include "dock/mirror/dock_device_labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmar {
namespace {

// The kind of device and the model name that a Handoff status label of the Dock names, read
// from the label's product identifier or, failing that, from the words of the label.
TEST(DockDeviceLabels, KindAndModelOfAStatusLabel) {
    using D = HandoffSourceDevice;
    struct Case {
        std::optional<std::string> label;
        D device;
        std::optional<std::string> model;
    };
    const Case cases[] = {
        {"com.apple.iphone-15", D::iPhone, "iPhone"},
        {"com.apple.iphone-se-3", D::iPhone, "iPhone SE"},
        {"com.apple.ipad-air-11", D::iPad, "iPad Air"},
        {"com.apple.iphone", D::iPhone, std::nullopt},
        {"com.apple.vision-1", D::unknown, std::nullopt},
        {"  COM.APPLE.MACBOOKPRO-16\n", D::mac, "MacBook Pro"},
        {"com.apple.watch-ultra-2", D::appleWatch, "Apple Watch Ultra"},
        {"com.apple.macmini-2023", D::mac, "Mac mini"},
        {"iPhone and Mac", D::iPhone, std::nullopt},
        {"Apple Watch", D::appleWatch, std::nullopt},
        {"My MacBook", D::mac, std::nullopt},
        {"com.apple.iphone--15", D::iPhone, std::nullopt},
        {"com.apple.iphone-15-", D::iPhone, std::nullopt},
        {"com.apple.iphone-pro max-15", D::iPhone, std::nullopt},
        {"com.apple.iphone-\xC3\xA9-15", D::iPhone, std::nullopt},
        {"", D::unknown, std::nullopt},
        {std::nullopt, D::unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string shown = c.label.value_or("(none)");
        EXPECT_EQ(handoffSourceDevice(c.label), c.device) << shown;
        EXPECT_EQ(handoffDeviceModelName(c.label), c.model) << shown;
    }
}

} // namespace
} // namespace zelmar
