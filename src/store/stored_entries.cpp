#include "store/stored_entries.h"

#include "foundation/loggers.h"
#include "foundation/property_list.h"

namespace zelmar::stored_entries_detail {

CodingPath codingPath(const KeyPath& keyPath) {
    CodingPath path;
    path.reserve(keyPath.size());
    for (const std::string& component : keyPath) {
        path.emplace_back(component);
    }
    return path;
}

std::vector<const PlistDictionary::Entry*> sortedEntries(const PlistDictionary& dictionary) {
    std::vector<const PlistDictionary::Entry*> entries;
    entries.reserve(dictionary.size());
    for (const auto& entry : dictionary) {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return entries;
}

void logDuplicate(std::string_view typeName, std::string_view entryKey) {
    Loggers::storage.error("Skipping duplicate %{public}s id in entry %{public}s", typeName, entryKey);
}

std::optional<PlistValue> storableValue(const std::function<PlistValue()>& encode, std::string_view typeName,
                                        const std::string& pathText) {
    const auto logFailure = [&](std::string_view description) {
        Loggers::storage.error("Could not encode %{public}s for %{public}s: %{public}@", typeName, pathText,
                               description);
    };
    try {
        PlistValue value = encode();
        if (auto problem = plistWriteProblem(value, PlistFormat::binary)) {
            logFailure("The property list cannot be written: " + *problem + ".");
            return std::nullopt;
        }
        return value;
    } catch (const std::exception& error) {
        logFailure(error.what());
        return std::nullopt;
    }
}

} // namespace zelmar::stored_entries_detail
