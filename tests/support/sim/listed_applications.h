#pragma once

// A RunningApplications that lists exactly what a test put in `applications`, in that order; it
// finds no application by process identifier and has no frontmost one.

#include "platform/apps/running_applications.h"

#include <vector>

namespace zelmar::test_support {

class ListedApplications final : public platform::RunningApplications {
public:
    std::vector<platform::RunningApplicationRef> runningApplications() const override { return applications; }
    platform::RunningApplicationRef runningApplication(platform::Pid) const override { return nullptr; }
    platform::RunningApplicationRef frontmostApplication() const override { return nullptr; }
    Signal<>& runningApplicationsChanged() override { return changed_; }

    std::vector<platform::RunningApplicationRef> applications;

private:
    Signal<> changed_;
};

} // namespace zelmar::test_support
