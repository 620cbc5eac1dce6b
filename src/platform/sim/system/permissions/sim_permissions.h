#pragma once

// SimPermissions: the Permissions facility of the simulated Mac, a view of WorldPermissions.
// Accessibility requests prompt like the others; Automation of an application that does not run
// answers procNotFound, except for Shortcuts Events, which the system starts on demand and which
// answers while it is installed. Opening a pane goes through the simulated System Settings, which records it
// (WorldPermissions) and shows its window on the pane (WorldDocuments); a refused open answers
// false. Every request is logged.

#include "platform/system/permissions.h"

namespace zelmar::platform::sim {

class World;

class SimPermissions final : public Permissions {
public:
    explicit SimPermissions(World& world) : world_(world) {}

    bool isAccessibilityTrusted() const override;
    bool preflightScreenCapture() const override;
    bool preflightListenEvent() const override;
    bool requestAccessibility() override;
    bool requestScreenCapture() override;
    bool requestListenEvent() override;
    OSStatus determinePermissionToAutomate(std::string_view bundleIdentifier, bool askUserIfNeeded) override;
    bool openPane(PrivacyPane pane) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
