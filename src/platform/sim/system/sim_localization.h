#pragma once

// SimLocalization: the Localization facility of the simulated Mac, a view of the World's locale.

#include "platform/system/localization.h"

namespace zelmar::platform::sim {

class World;

class SimLocalization final : public Localization {
public:
    explicit SimLocalization(World& world) : world_(world) {}

    std::string currentLocaleIdentifier() const override;
    Signal<>& currentLocaleDidChange() override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
