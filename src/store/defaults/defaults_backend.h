#pragma once

// DefaultsBackend: the storage under the settings store, a dictionary of top-level keys in the
// application's defaults. Every read and write of the store passes through it.
//
// - `object` answers the stored value of a key, or nothing; `set` stores one (nothing removes the
//   key); `removeObject` removes a key. Keys the store does not own are never touched by it.
// - `performBatch` runs a block of reads and writes as one batch; a backend that mirrors the
//   stored settings elsewhere may publish once at the end of the outermost batch. The user
//   defaults backend stores the batch's writes with one write of its preference file.
// - `synchronize` asks the backend to flush to its storage and answers whether that worked.
// - `storedSize` and `keepStoredForm` are those of the preference domain beneath
//   (platform/system/preferences.h); a backend without stored form answers nothing to either.
//
// TransientDefaultsBackend keeps the keys in memory, for runs that must not touch the user's
// defaults; it is safe from any thread.

#include "platform/system/preferences.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>

namespace zelmar {

class DefaultsBackend {
public:
    virtual ~DefaultsBackend() = default;

    virtual std::optional<PlistValue> object(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::optional<PlistValue> value) = 0;
    virtual void removeObject(std::string_view key) = 0;
    virtual bool synchronize() = 0;
    virtual std::optional<platform::StoredSize> storedSize() const { return std::nullopt; }
    virtual Expected<std::optional<platform::StoredFormCopy>, Error> keepStoredForm(bool evenIfRead) {
        static_cast<void>(evenIfRead);
        return std::optional<platform::StoredFormCopy>();
    }

    // Runs `block` as one batch and answers its result.
    template <typename Block> std::invoke_result_t<Block&> performBatch(Block&& block) {
        using Result = std::invoke_result_t<Block&>;
        if constexpr (std::is_void_v<Result>) {
            runBatch([&] { block(); });
        } else {
            std::optional<Result> result;
            runBatch([&] { result.emplace(block()); });
            return std::move(*result);
        }
    }

protected:
    // Backends that publish per batch override this; it must run `block` exactly once.
    virtual void runBatch(const std::function<void()>& block) { block(); }
};

class TransientDefaultsBackend final : public DefaultsBackend {
public:
    std::optional<PlistValue> object(std::string_view key) const override;
    void set(std::string_view key, std::optional<PlistValue> value) override;
    void removeObject(std::string_view key) override;
    bool synchronize() override { return true; }

private:
    mutable std::mutex mutex_;
    PlistDictionary values_;
};

} // namespace zelmar
