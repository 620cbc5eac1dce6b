#pragma once

// KeptComponents: how tests reach the components of the controllers they make, or a delegate or a
// program makes for them: a composer that composes as the program does and keeps, weakly and in
// order, each set of components it composed. The controller stays their one owner; the composer
// must outlive whatever it is handed to.

#include "app/core/app_components.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zelmar::test_support {

class KeptComponents {
public:
    app::ComponentComposer composer() {
        return [this](app::AppComponentInputs inputs) {
            std::shared_ptr<app::AppComponents> components(app::AppComponents::compose(std::move(inputs)));
            kept_.push_back(components);
            return components;
        };
    }

    // The components composed `index`-th (from 0), while their controller lives.
    app::AppComponents& at(std::size_t index) const {
        EXPECT_LT(index, kept_.size()) << "composed fewer components";
        const std::shared_ptr<app::AppComponents> components = index < kept_.size() ? kept_[index].lock() : nullptr;
        if (!components) {
            ADD_FAILURE() << "no components " << index << " of " << kept_.size() << ", or their controller is gone";
            std::abort();
        }
        return *components;
    }
    // The components composed last, while their controller lives.
    app::AppComponents& latest() const { return at(kept_.empty() ? 0 : kept_.size() - 1); }
    std::size_t count() const { return kept_.size(); }

private:
    std::vector<std::weak_ptr<app::AppComponents>> kept_;
};

} // namespace zelmar::test_support
