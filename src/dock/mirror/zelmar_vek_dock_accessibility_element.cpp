/*
 * Reads a tree of accessibility elements into plain records and picks the single one that
 * represents a Handoff item. collect flattens the tree, read turns an element into metadata, and
 * the two locateHandoffElement functions search a list of such records. The one on the element
 * type copies its elements' metadata into a parallel list, so an index found there is valid for
 * the elements too. An exact subrole wins over descriptive hints, and status labels are fetched
 * only when the first search finds nothing at all.
 */
#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"

#include "dock/mirror/dock_device_labels.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace zelmar {
namespace {

using platform::AXAttributeResult;
using platform::AXElement;

// The order is a contract: read picks the batched values by position, from 0 for the role to 4 for
// the URL, so both must change together.
constexpr std::array<std::string_view, 5> kMetadataAttributes = {
    platform::kAXRoleAttribute, platform::kAXRoleDescriptionAttribute, platform::kAXSubroleAttribute,
    platform::kAXTitleAttribute, platform::kAXURLAttribute};

// Text made only of spaces or line breaks counts as missing, so " \n" gives false.
bool hasText(const std::optional<std::string>& text) {
    return text && !trimmingWhitespaceAndNewlines(*text).empty();
}

std::vector<std::size_t> indicesWhere(const std::vector<ZelmarVekDockElementMetadata>& metadata,
                                      const std::function<bool(std::size_t)>& holds) {
    std::vector<std::size_t> found;
    for (std::size_t index = 0; index < metadata.size(); ++index) {
        if (holds(index)) {
            found.push_back(index);
        }
    }
    return found;
}

} // namespace

ZelmarVekDockElementMetadata ZelmarVekDockElementMetadata::read(const platform::Accessibility& accessibility,
                                                                const AXElement& element,
                                                                const DockConditionReporter& report) {
    ZelmarVekDockElementMetadata metadata;
    // One batched request replaces five single ones. Only a failure of the whole batch leads to
    // the single reads below; an error on one attribute inside a successful batch just leaves that
    // field empty.
    if (const auto values = copyAttributes(accessibility, element, kMetadataAttributes, report)) {
        metadata.role = stringValue((*values)[0]);
        metadata.roleDescription = stringValue((*values)[1]);
        metadata.subrole = stringValue((*values)[2]);
        metadata.title = stringValue((*values)[3]);
        metadata.url = urlValue((*values)[4]);
        return metadata;
    }
    metadata.role = readString(accessibility, element, platform::kAXRoleAttribute);
    metadata.roleDescription = readString(accessibility, element, platform::kAXRoleDescriptionAttribute);
    metadata.subrole = readString(accessibility, element, platform::kAXSubroleAttribute);
    metadata.title = readString(accessibility, element, platform::kAXTitleAttribute);
    metadata.url = readURL(accessibility, element);
    return metadata;
}

std::optional<std::vector<AXAttributeResult>>
ZelmarVekDockElementMetadata::copyAttributes(const platform::Accessibility& accessibility, const AXElement& element,
                                             std::span<const std::string_view> names,
                                             const DockConditionReporter& report) {
    platform::AXMultipleAttributesResult result = accessibility.copyMultipleAttributes(element, names);
    if (result.error != platform::kAXErrorSuccess) {
        report("Reading multiple Dock accessibility attributes failed with error " + std::to_string(result.error));
        return std::nullopt;
    }
    // Values are matched to names by position alone, so a list of another length can't be assigned
    // and could be indexed past its end.
    if (result.values.size() != names.size()) {
        report("Reading multiple Dock accessibility attributes returned an unexpected value count");
        return std::nullopt;
    }
    return std::move(result.values);
}

std::optional<std::string> ZelmarVekDockElementMetadata::readString(const platform::Accessibility& accessibility,
                                                                    const AXElement& element,
                                                                    std::string_view attribute) {
    return stringValue(accessibility.copyAttribute(element, attribute));
}

std::optional<Url> ZelmarVekDockElementMetadata::readURL(const platform::Accessibility& accessibility,
                                                         const AXElement& element) {
    return urlValue(accessibility.copyAttribute(element, platform::kAXURLAttribute));
}

std::optional<std::string> ZelmarVekDockElementMetadata::stringValue(const AXAttributeResult& result) {
    // A successful batch can still carry an error or no value for a single attribute, so each
    // result is checked before it is dereferenced.
    if (result.error != platform::kAXErrorSuccess || !result.value) {
        return std::nullopt;
    }
    const auto* text = std::get_if<std::string>(&*result.value);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<Url> ZelmarVekDockElementMetadata::urlValue(const AXAttributeResult& value) {
    if (value.error != platform::kAXErrorSuccess || !value.value) {
        return std::nullopt;
    }
    const std::string* text = nullptr;
    if (const auto* url = std::get_if<platform::AXURL>(&*value.value)) {
        text = &url->absoluteString;
    } else {
        text = std::get_if<std::string>(&*value.value);
    }
    if (!text) {
        return std::nullopt;
    }
    // Text that does not parse gives the same answer as no URL. This matters to isHandoffLike,
    // which accepts only elements without one.
    Expected<Url, UrlParseError> parsed = Url::parse(*text);
    return parsed ? std::optional<Url>(std::move(*parsed)) : std::nullopt;
}

// Returns an index only when exactly one element qualifies. An answer with neither index nor
// diagnostics means that nothing matched, and the element type's search takes it as the cue to
// read status labels. For subroles AXApplicationDockItem, AXHandoffDockItem and none, the answer
// is index 1 without diagnostics.
ZelmarVekDockElementMetadata::HandoffSearch
ZelmarVekDockElementMetadata::locateHandoffElement(const std::vector<ZelmarVekDockElementMetadata>& metadata) {
    const std::vector<std::size_t> bySubrole =
        indicesWhere(metadata, [&](std::size_t index) { return metadata[index].subrole == kAXHandoffDockItemSubrole; });
    if (bySubrole.size() == 1) {
        return {bySubrole.front(), {}};
    }
    // Several exact matches end the search here; the weaker hints below are not used to choose
    // between them.
    if (bySubrole.size() > 1) {
        return {std::nullopt, {"The Dock exposed more than one AXHandoffDockItem element"}};
    }
    const std::vector<std::size_t> likely =
        indicesWhere(metadata, [&](std::size_t index) { return isHandoffLike(metadata, index); });
    if (likely.empty()) {
        return {};
    }
    if (likely.size() == 1) {
        // A match by hints alone is still returned, but with a diagnostic, so that a changed
        // subrole shows up in the reports.
        return {likely.front(), {"The Dock's Handoff-like item did not use the expected AXHandoffDockItem subrole"}};
    }
    return {std::nullopt,
            {"The Dock's Handoff-like items did not use the expected AXHandoffDockItem subrole",
             "The Dock exposed more than one Handoff-like fallback element"}};
}

// The index must be within the list. Role, missing URL and visible title are all required; after
// that one hint is enough: a word in the role description or a status label that names a known
// device. A role description of "Handoff item" passes even without a label.
bool ZelmarVekDockElementMetadata::isHandoffLike(const std::vector<ZelmarVekDockElementMetadata>& metadata,
                                                 std::size_t index) {
    const ZelmarVekDockElementMetadata& element = metadata[index];
    if (element.role != kAXDockItemRole || element.url || !hasText(element.title)) {
        return false;
    }
    // A missing description becomes empty text, which contains neither word, so the status label
    // alone decides.
    const std::string description = lowercased(element.roleDescription.value_or(""));
    return description.find("handoff") != std::string::npos || description.find("continuity") != std::string::npos ||
           sourceDevice(element.statusLabel) != HandoffSourceDevice::unknown;
}

HandoffSourceDevice ZelmarVekDockElementMetadata::sourceDevice(const std::optional<std::string>& statusLabel) {
    return handoffSourceDevice(statusLabel ? std::optional<std::string_view>(*statusLabel) : std::nullopt);
}

std::vector<AXElement> ZelmarVekDockAccessibilityElement::collect(const platform::Accessibility& accessibility,
                                                                  const AXElement& root,
                                                                  const StopCondition& shouldStop,
                                                                  const DockConditionReporter& report) {
    // This list is both the result and the queue: the cursor moves over elements while their
    // children are appended behind it. A root R with children A and B, where A has child C, gives
    // R, A, B, C. The root is returned even if the walk stops at once.
    std::vector<AXElement> elements{root};
    // A tree that names an element again (or an ancestor below itself) would otherwise fill the
    // bound with repeats, pushing real tiles out, and have them read and registered twice.
    std::unordered_set<AXElement, platform::AXElementHash> walked{root};
    for (std::size_t cursor = 0; cursor < elements.size() && cursor < kDockElementLimit; ++cursor) {
        if (shouldStop && shouldStop()) {
            break;
        }
        const AXAttributeResult children =
            accessibility.copyAttribute(elements[cursor], platform::kAXChildrenAttribute);
        const auto* list = children.error == platform::kAXErrorSuccess && children.value
                               ? std::get_if<std::vector<AXElement>>(&*children.value)
                               : nullptr;
        // Only the root is reported for having no children, since leaves further down normally
        // have none.
        if (cursor == 0 && (!list || list->empty())) {
            report("The Dock accessibility root did not expose the expected child hierarchy");
        }
        if (!list) {
            continue;
        }
        std::vector<AXElement> fresh;
        for (const AXElement& child : *list) {
            // The insertion tests and marks in one step, so a child listed twice by the same
            // parent is also caught.
            if (walked.insert(child).second) {
                fresh.push_back(child);
            }
        }
        if (fresh.size() < list->size()) {
            report("The Dock accessibility hierarchy repeated an element");
        }
        // This cannot underflow, because the list starts with one element and grows by no more
        // than the room left. With 1020 elements and 10 fresh children, room is 4: the first four
        // are kept and the excess is reported.
        const std::size_t room = kDockElementLimit - elements.size();
        if (room < fresh.size()) {
            report("The Dock accessibility hierarchy exceeded 1024 elements");
        }
        elements.insert(elements.end(), fresh.begin(),
                        fresh.begin() + static_cast<std::ptrdiff_t>(std::min(room, fresh.size())));
    }
    return elements;
}

std::vector<ZelmarVekDockElementMetadata>
ZelmarVekDockAccessibilityElement::effectiveMetadata(const std::vector<ZelmarVekDockAccessibilityElement>& elements) {
    std::vector<ZelmarVekDockElementMetadata> metadata;
    metadata.reserve(elements.size());
    for (const ZelmarVekDockAccessibilityElement& element : elements) {
        metadata.push_back(element.metadata);
        // The element's own label replaces whatever the copied metadata held, which is how labels
        // read later reach the search.
        metadata.back().statusLabel = element.statusLabel;
    }
    return metadata;
}

std::optional<std::size_t> ZelmarVekDockAccessibilityElement::locateHandoffElement(
    const platform::Accessibility& accessibility, std::vector<ZelmarVekDockAccessibilityElement>& elements,
    const StatusLabelProvider& statusLabels, const DockConditionReporter& report) {
    ZelmarVekDockElementMetadata::HandoffSearch search =
        ZelmarVekDockElementMetadata::locateHandoffElement(effectiveMetadata(elements));
    // A diagnostic without an index means several candidates were found, and labels are not read
    // to settle that.
    if (!search.index && search.diagnostics.empty()) {
        // Only Handoff candidates have their labels read: never application items.
        for (ZelmarVekDockAccessibilityElement& element : elements) {
            const ZelmarVekDockElementMetadata& metadata = element.metadata;
            // These conditions repeat what isHandoffLike requires, so no request is spent on an
            // element that a label could not turn into a match.
            if (metadata.role == kAXDockItemRole && metadata.subrole != kAXApplicationDockItemSubrole &&
                !metadata.url && hasText(metadata.title)) {
                // A given provider fully replaces the direct read: if it answers with nothing, the
                // label stays empty and the tree is not asked.
                element.statusLabel = statusLabels
                                          ? statusLabels(element.element)
                                          : ZelmarVekDockElementMetadata::readString(accessibility, element.element,
                                                                                     platform::kAXStatusLabelAttribute);
            }
        }
        // The metadata list is built again because the earlier one was a copy made before the
        // labels were read.
        search = ZelmarVekDockElementMetadata::locateHandoffElement(effectiveMetadata(elements));
    }
    for (const std::string& diagnostic : search.diagnostics) {
        report(diagnostic);
    }
    return search.index && *search.index < elements.size() ? search.index : std::nullopt;
}

// A failed query counts as not pressable. The names are only searched; no action is performed.
bool ZelmarVekDockAccessibilityElement::supportsPress(const platform::Accessibility& accessibility,
                                                      const AXElement& element) {
    const platform::AXActionNamesResult actions = accessibility.copyActionNames(element);
    return actions.error == platform::kAXErrorSuccess &&
           std::find(actions.names.begin(), actions.names.end(), platform::kAXPressAction) != actions.names.end();
}

} // namespace zelmar
