#pragma once

// PrivateCAFilter: finds the platform's private compositing filter class, lists the filter types
// it advertises, and builds a filter of a named type after checking that it answers the selectors
// and input keys the caller will use. Every check has its own message, so a feature that needs a
// filter can report precisely what is missing and switch itself off.
//
// - The inventory is read once, on first need, and never retried.
// - Each failure is logged once where it is met ("windows") and returned as a Failure.
// - `colorMatrixValue` packs exactly 20 coefficients (4×5, row by row); any other count is a
//   programming error that logs a fault and stops the process.
// The composition root keeps one per process. Main thread only.

#include "platform/dock/core_animation_filters.h"

#include "foundation/expected.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zelmar {

class PrivateCAFilter {
public:
    struct Failure {
        std::string message;

        const std::string& description() const { return message; }
        bool operator==(const Failure&) const = default;
    };

    explicit PrivateCAFilter(platform::CoreAnimationFilters& filters) : filters_(filters) {}

    std::optional<std::set<std::string>> availableFilterTypes();
    Expected<std::shared_ptr<platform::CAFilterObject>, Failure>
    make(const std::string& type, const std::vector<std::string>& inputKeys, const std::vector<std::string>& selectors);

    static platform::EncodedValue colorMatrixValue(std::span<const float> coefficients);
    static const platform::EncodedValue& identityColorMatrix();

private:
    struct Inventory {
        std::optional<std::string> failure;
        std::set<std::string> types;
    };

    const Inventory& inventory();
    Expected<std::shared_ptr<platform::CAFilterObject>, Failure> check(const std::string& type,
                                                                       const std::vector<std::string>& inputKeys,
                                                                       const std::vector<std::string>& selectors);

    platform::CoreAnimationFilters& filters_;
    std::once_flag inventoryOnce_;
    Inventory inventory_;
};

} // namespace zelmar
