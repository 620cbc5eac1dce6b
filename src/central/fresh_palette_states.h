#pragma once

// FreshPaletteStates: the per-palette states the central model uses until the remembering ones
// are composed in. Ownership is computed afresh on every snapshot (each pinned application item
// takes the earliest launch of its application, then each claim), overlaid with the explicit
// hand-overs a palette model makes; there is no relaunch reservation. Icon sizing keeps one
// session per display, or one shared session when the size does not vary by display.
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "central/palette_states.h"

namespace zelmar {

class FreshOwnershipState final : public PaletteOwnershipState {
public:
    std::uint64_t revision() const override { return revision_; }
    void adoptConfigurationIfNeeded(const PaletteConfiguration& configuration) override;
    void applyConfiguration(const PaletteConfiguration& configuration) override;
    PaletteApplicationOwnershipSnapshot recordResolvedItems(const PaletteConfiguration& configuration,
                                                            const std::vector<ResolvedItem>& resolvedItems) override;
    std::vector<ResolvedItem> completeResolvedItems(std::vector<ResolvedItem> resolvedItems) const override {
        return resolvedItems;
    }
    void assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID) override;
    void assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                  const std::string& claimKey) override;
    // Without reservations nothing ever expires.
    void addReplacementExpiryObserver(std::weak_ptr<const void>, std::function<void()>) override {}

    void updateRunningApplications(std::vector<RunningApplicationDescriptor> applications) override;
    const std::vector<RunningApplicationDescriptor>& runningApplications() const override {
        return runningApplications_;
    }

private:
    std::uint64_t revision_ = 0;
    std::optional<PaletteConfiguration> configuration_;
    std::vector<RunningApplicationDescriptor> runningApplications_;
    std::map<Uuid, RunningApplicationLifetime> itemHolders_;
    std::map<std::string, RunningApplicationLifetime> claimHolders_;
};

class FreshIconSizingState final : public IconSizingAccess {
public:
    std::optional<IconSizingSessionRef> session(const Uuid& displayRecordID, bool isIndependent) const override;
    PaletteAppearance applyingSessionValues(const IconSizingSessionRef& session,
                                            const PaletteAppearance& appearance) const override;
    bool beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) override;
    void endSession(const IconSizingSessionRef& session) override;

private:
    struct Session {
        IconSizingSessionRef ref;
        bool isIndependent = false;
        PaletteAppearance appearance;
    };
    std::map<Uuid, Session> sessions_;
};

class FreshPaletteStates final : public PaletteStateFactory {
public:
    std::shared_ptr<PaletteOwnershipState> makeOwnershipState() override {
        return std::make_shared<FreshOwnershipState>();
    }
    std::shared_ptr<IconSizingAccess> makeIconSizingState() override {
        return std::make_shared<FreshIconSizingState>();
    }
};

} // namespace zelmar
