/*
 * Reads and writes single entries inside nested dictionaries kept in a flat key-value backend.
 * Reading steps down through copies; writing copies the top-level dictionary, edits it recursively
 * and puts it back.
 */
#include "store/defaults/nested_defaults.h"

namespace zelmar {

// {"a", "b"} gives "a.b". Dots inside a component are not escaped, so the text cannot reliably be
// split back into a path.
std::string joinedKeyPath(const KeyPath& keyPath) {
    std::string text;
    for (const std::string& component : keyPath) {
        if (!text.empty()) {
            text += '.';
        }
        text += component;
    }
    return text;
}

std::optional<PlistValue> NestedDefaults::value(const KeyPath& keyPath) const {
    if (keyPath.empty()) {
        return std::nullopt;
    }
    std::optional<PlistValue> current = backend_->object(keyPath.front());
    for (std::size_t i = 1; i < keyPath.size() && current; ++i) {
        const PlistDictionary* dictionary = current->asDictionary();
        const PlistValue* next = dictionary ? dictionary->find(keyPath[i]) : nullptr;
        // `next` points into the dictionary `current` owns, so a separate copy is built before the
        // assignment replaces it.
        current = next ? std::optional<PlistValue>(*next) : std::nullopt;
    }
    return current;
}

namespace {

// Sets or removes the entry at `keyPath[index...]` inside `dictionary`, creating dictionaries on
// the way.
void setNested(PlistDictionary& dictionary, const KeyPath& keyPath, std::size_t index,
               std::optional<PlistValue>& value) {
    const std::string& key = keyPath[index];
    if (index + 1 == keyPath.size()) {
        if (value) {
            dictionary.set(key, std::move(*value));
        } else {
            dictionary.erase(key);
        }
        return;
    }
    PlistValue* child = dictionary.find(key);
    // This also happens on removal: removing "a.b.c" when "a" holds no "b" leaves an empty
    // dictionary at "b".
    if (!child || !child->asDictionary()) {
        dictionary.set(key, PlistDictionary());
        child = dictionary.find(key);
    }
    setNested(*child->asDictionary(), keyPath, index + 1, value);
}

} // namespace

void NestedDefaults::setValue(std::optional<PlistValue> value, const KeyPath& keyPath) const {
    if (keyPath.empty()) {
        return;
    }
    if (keyPath.size() == 1) {
        if (value) {
            backend_->set(keyPath.front(), std::move(value));
        } else {
            backend_->removeObject(keyPath.front());
        }
        return;
    }
    std::optional<PlistValue> stored = backend_->object(keyPath.front());
    PlistDictionary root;
    if (stored && stored->asDictionary()) {
        root = std::move(*stored->asDictionary());
    }
    // Starts at index 1 because component 0 is the backend key itself.
    setNested(root, keyPath, 1, value);
    backend_->set(keyPath.front(), PlistValue(std::move(root)));
}

} // namespace zelmar
