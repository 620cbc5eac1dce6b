/*
 * Calls a job and turns whatever escapes it into one fault report, put together from the demangled
 * type of the job's callable, the executor's name and the text of the exception.
 */
#include "foundation/async/executors/job_barrier.h"

#include "foundation/async/async_fault.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace zelmar {

std::string jobName(const Job& job) {
    const char* mangled = job.target_type().name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so free releases it; when it fails, the
    // mangled name is used instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string describeCurrentException() {
    try {
        // Rethrows the exception being handled to sort it by type; with none being handled, this
        // would end in std::terminate.
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

void runJob(const Job& job, const Executor& executor) noexcept {
    try {
        job();
    } catch (...) {
        // Reporting may itself fail (no memory for the text); the job ends either way.
        try {
            reportAsyncFault("Job " + jobName(job) + " on " + executor.name() +
                             " ended by an uncaught exception: " + describeCurrentException());
        } catch (...) {
        }
    }
}

} // namespace zelmar
