#include "running/running_application_change_report.h"

namespace zelmar {

void logDescriptor(std::string_view, const RunningApplicationDescriptor&, const DescriptorDiagnosticContext&) {}

void reportSnapshotChanges(const std::vector<RunningApplicationDescriptor>&, const SnapshotChangeContext&,
                           const Signposter&) {}

void logRegistryReconciliationChanges(const std::vector<ReconciledApplication>&, RegistryDiagnosticsBook&) {}

} // namespace zelmar
