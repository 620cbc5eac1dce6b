#include "items/customization/identity/custom_app_identifier_cache_access.h"

namespace zelmar {

namespace {

using Cache = ApplicationCustomAppIdentifierCache;

std::optional<CustomAppIdentifierReadResult> converted(const std::optional<Cache::ReadResult>& result) {
    if (!result) {
        return std::nullopt;
    }
    return CustomAppIdentifierReadResult{result->identifier};
}

Task<std::optional<CustomAppIdentifierReadResult>> convertedWhenDone(Task<std::optional<Cache::ReadResult>> read) {
    co_return converted(co_await std::move(read));
}

class EntryAccess final : public CustomAppIdentifierEntry {
public:
    explicit EntryAccess(std::shared_ptr<Cache::Entry> entry) : entry_(std::move(entry)) {}

    Snapshot snapshot() const override {
        const Cache::Entry::Snapshot current = entry_->snapshot();
        switch (current.state) {
        case Cache::Entry::State::completed:
            return {State::completed, converted(current.result)};
        case Cache::Entry::State::unread:
            return {State::unread, std::nullopt};
        case Cache::Entry::State::reading:
            return {State::reading, std::nullopt};
        case Cache::Entry::State::timedOut:
            return {State::timedOut, std::nullopt};
        }
        return {};
    }

    Task<std::optional<CustomAppIdentifierReadResult>> finalResultIfStarted() override {
        return convertedWhenDone(entry_->finalResultIfStarted());
    }

private:
    std::shared_ptr<Cache::Entry> entry_;
};

Task<std::optional<CustomAppIdentifierReadResult>>
readRunningApplication(std::shared_ptr<Cache> cache, std::optional<Url> bundleURL, std::optional<Url> executableURL) {
    co_return converted(co_await cache->resultForRunningApplication(std::move(bundleURL), std::move(executableURL)));
}

class CacheAccess final : public CustomAppIdentifierCacheAccess {
public:
    explicit CacheAccess(std::shared_ptr<Cache> cache) : cache_(std::move(cache)) {}

    std::shared_ptr<CustomAppIdentifierEntry> entryForRunningApplication(const Url& bundleURL) override {
        return std::make_shared<EntryAccess>(cache_->entryForRunningApplication(bundleURL));
    }

    Task<std::optional<CustomAppIdentifierReadResult>>
    readRunningApplicationIdentifier(std::optional<Url> bundleURL, std::optional<Url> executableURL) override {
        return readRunningApplication(cache_, std::move(bundleURL), std::move(executableURL));
    }

private:
    std::shared_ptr<Cache> cache_;
};

} // namespace

std::shared_ptr<CustomAppIdentifierCacheAccess>
makeCustomAppIdentifierCacheAccess(std::shared_ptr<ApplicationCustomAppIdentifierCache> cache) {
    return std::make_shared<CacheAccess>(std::move(cache));
}

} // namespace zelmar
