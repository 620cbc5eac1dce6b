/*
 * Answers the minimization engine's questions about displays, applications and images from the
 * platform's services. Both display methods take the display whose frame starts at (0, 0) as the
 * main one, so they have to keep the same test. Services that may be absent are checked before use
 * and replaced by a neutral answer.
 */
#include "app/core/composition/minimize/minimization_system_adapter.h"

#include "platform/qt/qt_image.h"
#include "ui/symbols/symbol_catalog.h"

namespace zelmar::app {

std::vector<ZelmarVekMinimizedWindowGeometry::Display> MinimizationSystemAdapter::attachedDisplays() const {
    // Window-server space runs y down from the top of the main display.
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays;
    // Stays 0 when no display starts at the origin; each top edge is then simply the negated upper
    // edge of its frame.
    double mainHeight = 0;
    // A separate first pass, because the main display can come anywhere in the list and its height
    // is needed to convert each of the others.
    for (const DisplayDirectory::AttachedDisplay& display : displays_.attachedDisplays()) {
        if (display.snapshot.frame.origin == Point(0, 0)) {
            mainHeight = display.snapshot.frame.height();
        }
    }
    for (const DisplayDirectory::AttachedDisplay& display : displays_.attachedDisplays()) {
        const Rect& frame = display.snapshot.frame;
        // With a main display 900 high, its own top becomes 900 - 900 = 0, and a display above it
        // reaching from 900 to 1980 gets 900 - 1980 = -1080. Only y is flipped; x and the size
        // stay as they are.
        displays.push_back({display.snapshot.directDisplayID,
                            Rect(frame.minX(), mainHeight - frame.maxY(), frame.width(), frame.height())});
    }
    return displays;
}

std::uint32_t MinimizationSystemAdapter::mainDisplayID() const {
    for (const DisplayDirectory::AttachedDisplay& display : displays_.attachedDisplays()) {
        if (display.snapshot.frame.origin == Point(0, 0)) {
            return display.snapshot.directDisplayID;
        }
    }
    // With no display at the origin the first one stands in, and 0 is the answer when none is
    // attached.
    return displays_.attachedDisplays().empty() ? 0 : displays_.attachedDisplays().front().snapshot.directDisplayID;
}

bool MinimizationSystemAdapter::reduceMotion() const {
    return appearance_ && appearance_->reduceMotion();
}

bool MinimizationSystemAdapter::activateApplication(platform::Pid pid) {
    const platform::RunningApplicationRef record = applications_ ? applications_->runningApplication(pid) : nullptr;
    // A record exists only if the applications service does, so the service needs no second check.
    // False means either an unknown process or an activation that was not granted.
    return record && applications_->activate(record, platform::ActivationOptions::none);
}

void MinimizationSystemAdapter::yieldActivation(platform::Pid pid) {
    // Both are needed: one finds the record of the other process, the other yields to it.
    if (!applications_ || !application_) {
        return;
    }
    if (const platform::RunningApplicationRef record = applications_->runningApplication(pid)) {
        application_->yieldActivation(record);
    }
}

ZelmarVekMinimizationApplication MinimizationSystemAdapter::ownApplication() const {
    ZelmarVekMinimizationApplication own;
    const platform::RunningApplicationRef record =
        applications_ ? applications_->currentApplication() : platform::RunningApplicationRef();
    // Without a record the default values are returned. A missing name becomes an empty string,
    // whereas a missing bundle path leaves the URL empty as an optional.
    if (record) {
        own.launchDate = record->launchDate;
        own.name = record->localizedName.value_or("");
        own.bundleURL = record->bundlePath ? std::optional(Url::fileURL(record->bundlePath->string())) : std::nullopt;
        own.bundleIdentifier = record->bundleIdentifier;
    }
    return own;
}

std::optional<Image> MinimizationSystemAdapter::applicationIcon(const std::string& path) const {
    // Without a workspace the answer is an empty 1 by 1 image and not nullopt, so callers still
    // receive an image.
    return workspace_ ? workspace_->iconForFile(path) : Image::empty({1, 1});
}

std::optional<Image> MinimizationSystemAdapter::windowSymbol() const {
    // Drawn once: palettes ask for it at every icon pass of a window without a picture.
    static const std::optional<Image> symbol = platform::qt::imageFromQImage(ui::SymbolCatalog().image(
        QStringLiteral("macwindow"), {.pointSize = 128, .primary = QColor(0x8e, 0x8e, 0x93)}, 2));
    // Whatever the first call produced is returned for the rest of the run, even an empty result.
    return symbol;
}

} // namespace zelmar::app
