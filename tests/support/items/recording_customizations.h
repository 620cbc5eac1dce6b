/*
 * The function actionsOver turns a plain record into the callbacks a popover session calls. Reads
 * come from the record's fields, and saves are appended to its lists. Saved names and labels do
 * not change what later reads return, whereas a saved squircle setting does. The callbacks keep
 * the record's address, so the record must outlive them and stay where it is.
 */
#pragma once

// A customization store behind a popover session's actions: what they read, what they saved, and
// the answer of the running import or clear, held until a test gives it.

#include "items/interaction/item_customization_popover_session.h"

#include "foundation/async/continuation.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::test_support {

using Slot = ItemCustomizationAppearance;
using Preview = ItemCustomizationIconPreview;

struct RecordingCustomizations {
    std::optional<std::string> name;
    std::optional<FolderLabelColor> label;
    std::map<Slot, CustomIconAssetReference> references;
    std::map<Slot, Image> images;
    std::map<Slot, Preview> previews;
    std::map<Slot, bool> existingSquircle;
    bool iconComposer = false;
    bool suppliesPreviews = false;

    // An empty optional in these lists is a save that removed the value, which differs from an
    // empty list, where nothing was saved.
    std::vector<std::optional<std::string>> savedNames;
    std::vector<std::optional<FolderLabelColor>> savedLabels;
    std::vector<std::pair<bool, Slot>> savedSquircles;
    std::vector<std::string> operations;
    // There is room for one waiting operation, so a test answers it before it lets the next import
    // or clear start.
    std::optional<Continuation<Expected<void, Error>>> pending;
    int dismissals = 0;
};

// Suspends until the test resumes `pending` with a success or an error, which becomes the task's
// result. `pending` is filled only when the coroutine body runs, so the task has to be started
// before a test can answer it.
inline Task<Expected<void, Error>> heldAnswer(RecordingCustomizations* store) {
    co_return co_await withCheckedContinuation<Expected<void, Error>>(
        [store](Continuation<Expected<void, Error>> continuation) { store->pending = std::move(continuation); });
}

inline ItemCustomizationPopoverActions actionsOver(RecordingCustomizations& store) {
    ItemCustomizationPopoverActions actions;
    RecordingCustomizations* s = &store;
    actions.loadCustomName = [s] { return s->name; };
    actions.imageForAppearance = [s](Slot slot) -> std::optional<Image> {
        const auto found = s->images.find(slot);
        return found == s->images.end() ? std::nullopt : std::optional<Image>(found->second);
    };
    actions.setCustomName = [s](std::optional<std::string> name) { s->savedNames.push_back(std::move(name)); };
    // The operation is noted at the call, before the returned task runs, so `operations` shows the
    // call order even while no answer has been given.
    actions.importImage = [s](Url file, Slot slot) {
        s->operations.push_back("import " + file.path() + " " + std::string(rawValue(slot)));
        return heldAnswer(s);
    };
    actions.clearImage = [s](Slot slot) {
        s->operations.push_back("clear " + std::string(rawValue(slot)));
        return heldAnswer(s);
    };
    actions.dismiss = [s] { ++s->dismissals; };
    actions.supportsIconComposer = [s] { return s->iconComposer; };
    // Read once, while the actions are built: set `suppliesPreviews` before calling actionsOver.
    // When it is false the preview callback is not assigned at all, which is different from one
    // that answers with an empty preview.
    if (store.suppliesPreviews) {
        actions.iconPreviewForAppearance = [s](Slot slot) {
            const auto found = s->previews.find(slot);
            return found == s->previews.end() ? Preview::empty() : found->second;
        };
    }
    actions.referenceForAppearance = [s](Slot slot) -> std::optional<CustomIconAssetReference> {
        const auto found = s->references.find(slot);
        return found == s->references.end() ? std::nullopt : std::optional(found->second);
    };
    // A slot without an entry reads as false, and the lookup adds that entry to the map.
    actions.existingIconSquircleScaleForAppearance = [s](Slot slot) { return s->existingSquircle[slot]; };
    // The new scale goes where the next read looks for it. With a reference under the slot, saving
    // true changes that reference's `squircleScale` and leaves `existingSquircle` alone; without
    // one, only `existingSquircle` changes.
    actions.setSquircleScale = [s](bool scale, Slot slot) {
        s->savedSquircles.emplace_back(scale, slot);
        if (const auto found = s->references.find(slot); found != s->references.end()) {
            found->second.squircleScale = scale;
        } else {
            s->existingSquircle[slot] = scale;
        }
    };
    actions.loadCustomLabel = [s] { return s->label; };
    actions.setCustomLabel = [s](std::optional<FolderLabelColor> label) { s->savedLabels.push_back(label); };
    return actions;
}

// Each call draws a new random id, so two assets made with the same format still differ.
inline CustomIconAssetReference asset(CustomIconAssetFormat format = CustomIconAssetFormat::png) {
    return {Uuid::random(), format, false};
}

} // namespace zelmar::test_support
