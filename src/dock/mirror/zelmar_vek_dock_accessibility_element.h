#pragma once

// The Dock's Accessibility tree as the mirror reads it: what one element says about itself
// (ZelmarVekDockElementMetadata), one element of a snapshot (ZelmarVekDockAccessibilityElement),
// and the stateless operations over them: the bounded breadth-first walk, the batched metadata
// read with single reads as the fallback, the search for the Handoff item and the press test.
//
// - Nothing here fails: an Accessibility error is an absent value, a shorter walk or no index, and
//   where it matters one English sentence to the caller's reporter (which decides how to log).
// - Every call blocks the calling thread up to the element's messaging time-out; callers set a
//   short one on the Dock's application element first.
// Synchronous; any thread.

#include "model/palettes/cells/handoff_activity_descriptor.h"

#include "platform/windows/accessibility.h"

#include "foundation/url.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

using DockConditionReporter = std::function<void(const std::string&)>;

inline constexpr std::size_t kDockElementLimit = 1024;
inline constexpr std::string_view kAXDockItemRole = "AXDockItem";
inline constexpr std::string_view kAXApplicationDockItemSubrole = "AXApplicationDockItem";
inline constexpr std::string_view kAXHandoffDockItemSubrole = "AXHandoffDockItem";

struct ZelmarVekDockElementMetadata {
    std::optional<std::string> role;
    std::optional<std::string> roleDescription;
    std::optional<std::string> subrole;
    std::optional<std::string> title;
    // Never filled by `read`; only the lists of `effectiveMetadata` carry it.
    std::optional<std::string> statusLabel;
    std::optional<Url> url;

    bool operator==(const ZelmarVekDockElementMetadata&) const = default;

    static ZelmarVekDockElementMetadata read(const platform::Accessibility& accessibility,
                                             const platform::AXElement& element, const DockConditionReporter& report);
    // One value per name, in order; none when the batched read failed (reported).
    static std::optional<std::vector<platform::AXAttributeResult>>
    copyAttributes(const platform::Accessibility& accessibility, const platform::AXElement& element,
                   std::span<const std::string_view> names, const DockConditionReporter& report);
    static std::optional<std::string> readString(const platform::Accessibility& accessibility,
                                                 const platform::AXElement& element, std::string_view attribute);
    static std::optional<Url> readURL(const platform::Accessibility& accessibility, const platform::AXElement& element);
    // A read text; none for an error or a value of another kind.
    static std::optional<std::string> stringValue(const platform::AXAttributeResult& value);
    // A URL as itself, the text of one parsed; anything else none.
    static std::optional<Url> urlValue(const platform::AXAttributeResult& value);

    struct HandoffSearch {
        std::optional<std::size_t> index;
        std::vector<std::string> diagnostics;
        bool operator==(const HandoffSearch&) const = default;
    };
    static HandoffSearch locateHandoffElement(const std::vector<ZelmarVekDockElementMetadata>& metadata);
    static bool isHandoffLike(const std::vector<ZelmarVekDockElementMetadata>& metadata, std::size_t index);
    static HandoffSourceDevice sourceDevice(const std::optional<std::string>& statusLabel);
};

struct ZelmarVekDockAccessibilityElement {
    platform::AXElement element;
    ZelmarVekDockElementMetadata metadata;
    std::optional<std::string> applicationBundleIdentifier;
    std::optional<std::string> title;
    std::optional<std::string> statusLabel;

    bool operator==(const ZelmarVekDockAccessibilityElement&) const = default;

    // Answers true when the walk should end early with what it has (a cancelled task, a passed
    // deadline); asked before each element's children are read.
    using StopCondition = std::function<bool()>;
    using StatusLabelProvider = std::function<std::optional<std::string>(const platform::AXElement&)>;

    // The root first, then breadth-first, at most kDockElementLimit elements.
    static std::vector<platform::AXElement> collect(const platform::Accessibility& accessibility,
                                                    const platform::AXElement& root, const StopCondition& shouldStop,
                                                    const DockConditionReporter& report);
    static std::vector<ZelmarVekDockElementMetadata>
    effectiveMetadata(const std::vector<ZelmarVekDockAccessibilityElement>& elements);
    // May read and keep the status labels of Handoff candidates.
    static std::optional<std::size_t> locateHandoffElement(const platform::Accessibility& accessibility,
                                                           std::vector<ZelmarVekDockAccessibilityElement>& elements,
                                                           const StatusLabelProvider& statusLabels,
                                                           const DockConditionReporter& report);
    static bool supportsPress(const platform::Accessibility& accessibility, const platform::AXElement& element);
};

} // namespace zelmar
