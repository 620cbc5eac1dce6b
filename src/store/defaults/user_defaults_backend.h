#pragma once

// UserDefaultsBackend: the settings store's backend on the application's own preference domain
// (platform Preferences). On Linux that domain is one binary property-list file, replaced
// atomically on every write, so a crash leaves the old or the new settings and never a mix.
//
// Writes replace single top-level keys; every other key of the domain, written by other parts of
// the application, stays as it is. `synchronize` passes on the domain's own answer.

#include "platform/system/preferences.h"
#include "store/defaults/defaults_backend.h"

#include <memory>

namespace zelmar {

class UserDefaultsBackend final : public DefaultsBackend {
public:
    explicit UserDefaultsBackend(std::shared_ptr<platform::PreferenceDomain> defaults);

    std::optional<PlistValue> object(std::string_view key) const override;
    void set(std::string_view key, std::optional<PlistValue> value) override;
    void removeObject(std::string_view key) override;
    bool synchronize() override;
    std::optional<platform::StoredSize> storedSize() const override { return defaults_->storedSize(); }
    Expected<std::optional<platform::StoredFormCopy>, Error> keepStoredForm(bool evenIfRead) override {
        return defaults_->keepStoredForm(evenIfRead);
    }

    const platform::PreferenceDomain& defaults() const { return *defaults_; }

protected:
    // A batch of domain writes reaches the preference file as one write.
    void runBatch(const std::function<void()>& block) override { defaults_->performBatch(block); }

private:
    std::shared_ptr<platform::PreferenceDomain> defaults_;
};

} // namespace zelmar
