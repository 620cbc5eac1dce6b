#pragma once

// PresenceTransitions<Id>: view identity with insertion and removal transitions. A view keyed by
// identifiers (the cells of a strip) hands it the identifiers it shows on each update with the
// update's transaction; each identifier gets a presence from 0 (absent) to 1 (present) that the
// view turns into its transition (a scale, a fade, or nothing for the identity transition).
//
// - A new identifier appears: its presence animates from 0 to 1 under the transaction, or is 1 at
//   once without an animation.
// - An identifier no longer given leaves: its presence animates to 0 and it is forgotten when it
//   gets there (at once without an animation). While leaving it keeps its place after the
//   identifier that preceded it.
// - A leaving identifier that is given again turns back towards 1 from where it is.
// - `forEach(fn)` visits every identifier still shown, in display order, with its presence and
//   whether it is leaving. `changed` is emitted on every frame of a transition and whenever an
//   identifier is forgotten.
// Main thread only; the animator must outlive it.

#include "ui/animation/animated_value.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zelmar::ui {

template <std::equality_comparable Id> class PresenceTransitions {
public:
    explicit PresenceTransitions(Animator& animator) : animator_(animator) {}
    PresenceTransitions(const PresenceTransitions&) = delete;
    PresenceTransitions& operator=(const PresenceTransitions&) = delete;

    void update(const std::vector<Id>& ids, const Transaction& transaction = Transaction::current()) {
        std::vector<std::unique_ptr<Entry>> previous = std::move(entries_);
        entries_.clear();
        for (const Id& id : ids) {
            auto found = findIn(previous, id);
            if (found != previous.end()) {
                entries_.push_back(std::move(*found));
                previous.erase(found);
                entries_.back()->leaving = false;
            } else {
                entries_.push_back(makeEntry(id));
            }
            entries_.back()->presence.setTarget(1, transaction);
        }
        placeLeaving(std::move(previous), transaction);
        dropGone();
    }

    template <class Visit> void forEach(Visit&& visit) const {
        for (const auto& entry : entries_) {
            visit(entry->id, entry->presence.value(), entry->leaving);
        }
    }

    std::size_t size() const { return entries_.size(); }
    Signal<>& changed() { return changed_; }

private:
    struct Entry {
        Entry(Id id, Animator& animator) : id(std::move(id)), presence(animator, 0.0) {}
        Id id;
        AnimatedValue<double> presence;
        // The identifier that preceded it when it left, to keep its place.
        std::optional<Id> predecessor;
        bool leaving = false;
        Connection connection;
    };
    using Entries = std::vector<std::unique_ptr<Entry>>;

    static typename Entries::iterator findIn(Entries& entries, const Id& id) {
        return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry->id == id; });
    }

    std::unique_ptr<Entry> makeEntry(const Id& id) {
        auto entry = std::make_unique<Entry>(id, animator_);
        entry->connection = entry->presence.changed().connect([this] { presenceChanged(); });
        return entry;
    }

    // `previous` holds the entries not given this time, in their old order, each after the one that
    // preceded it then (the old order is the order they were shown in).
    void placeLeaving(Entries previous, const Transaction& transaction) {
        for (auto& entry : previous) {
            entry->leaving = true;
            entry->presence.setTarget(0, transaction);
        }
        // Re-insert in old display order: each after its predecessor among what is shown now.
        for (auto& entry : previous) {
            auto at = entries_.begin();
            if (entry->predecessor) {
                auto found = findIn(entries_, *entry->predecessor);
                if (found != entries_.end()) {
                    at = found + 1;
                }
            }
            entries_.insert(at, std::move(entry));
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i]->predecessor = i == 0 ? std::nullopt : std::optional<Id>(entries_[i - 1]->id);
        }
    }

    // Forgets leaving entries whose presence has reached 0.
    void dropGone() {
        const auto gone = std::remove_if(entries_.begin(), entries_.end(), [](const auto& entry) {
            return entry->leaving && !entry->presence.isAnimating();
        });
        // An entry may be the one emitting; AnimatedValue allows its slots to destroy it.
        entries_.erase(gone, entries_.end());
    }

    void presenceChanged() {
        dropGone();
        changed_.emit();
    }

    Animator& animator_;
    Entries entries_;
    Signal<> changed_;
};

} // namespace zelmar::ui
