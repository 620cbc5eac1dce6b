/*
 * Checks the mapping from a captured exception to an Error by comparing whole values, so domain,
 * code and description all count. An Error passes through unchanged, a cancellation becomes the
 * cancelled error, and the rest share one domain and code and differ in their description.
 */
#include "foundation/async/exception_error.h"

#include "foundation/async/cancellation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace zelmar {
namespace {

TEST(ExceptionErrorTest, EveryThrownExceptionGivesTheErrorItStandsFor) {
    const Error posix = Error::posix(ENOENT, "No such file");
    Error foreign;
    foreign.domain = "co.orvento.Zelmar.Exception";
    foreign.code = 1;
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        Error expected;
    };
    const Case cases[] = {
        {"an Error", std::make_exception_ptr(posix), posix},
        {"a cancellation", std::make_exception_ptr(CancellationError()), Error::cancelled()},
        {"a standard exception", std::make_exception_ptr(std::runtime_error("The command failed")),
         [&] {
             Error error = foreign;
             // The description is the exception's own what() text.
             error.description = "The command failed";
             return error;
         }()},
        {"a value of another type", std::make_exception_ptr(42),
         [&] {
             // An int has no what(), so a fixed sentence takes its place.
             Error error = foreign;
             error.description = "An exception of an unknown type was thrown.";
             return error;
         }()},
        {"nothing", nullptr,
         [&] {
             // A null exception_ptr holds nothing to rethrow, so it needs an answer of its own.
             Error error = foreign;
             error.description = "No exception was thrown.";
             return error;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOfException(c.thrown), c.expected);
    }
}

} // namespace
} // namespace zelmar
