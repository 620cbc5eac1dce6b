/*
 * Keeps the facts of each process in a map by pid, under one mutex that every method holds for its
 * whole run. Callers get copies, so nothing they hold points into the map once the lock is
 * released.
 */
#include "platform/sim/apps/world_process_facts.h"

namespace zelmar::platform::sim {

namespace {

// Where the first region of a process lies, as a loaded program's image would.
constexpr std::uint64_t kFirstRegion = 0x400000;

} // namespace

void WorldProcessFacts::add(Pid pid, Facts facts) {
    const std::lock_guard lock(mutex_);
    processes_.insert_or_assign(pid, std::move(facts));
}

void WorldProcessFacts::remove(Pid pid) {
    const std::lock_guard lock(mutex_);
    processes_.erase(pid);
}

void WorldProcessFacts::move(Pid from, Pid to) {
    const std::lock_guard lock(mutex_);
    auto found = processes_.find(from);
    if (found == processes_.end() || from == to) {
        return;
    }
    // The facts are taken out first, because erasing the entry invalidates `found`.
    Facts facts = std::move(found->second);
    processes_.erase(found);
    processes_.insert_or_assign(to, std::move(facts));
}

bool WorldProcessFacts::map(Pid pid, const std::string& path, std::uint64_t size) {
    const std::lock_guard lock(mutex_);
    const auto found = processes_.find(pid);
    if (found == processes_.end()) {
        return false;
    }
    std::vector<MappedRegion>& regions = found->second.regions;
    // Each region starts where the last one ends: with two of 0x10000 bytes, the first lies at
    // 0x400000 and the second at 0x410000.
    const std::uint64_t start = regions.empty() ? kFirstRegion : regions.back().start + regions.back().size;
    regions.push_back(MappedRegion{start, size, path});
    return true;
}

std::optional<WorldProcessFacts::Facts> WorldProcessFacts::facts(Pid pid) const {
    const std::lock_guard lock(mutex_);
    const auto found = processes_.find(pid);
    return found == processes_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace zelmar::platform::sim
