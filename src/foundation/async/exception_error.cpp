/*
 * Turns an exception pointer into an Error by rethrowing it and catching it by type, with a
 * catch-all so that nothing thrown escapes unconverted.
 */
#include "foundation/async/exception_error.h"

#include "foundation/async/cancellation.h"

#include <string>
#include <utility>

namespace zelmar {

Error errorOfException(const std::exception_ptr& error) {
    const auto foreign = [](std::string description) {
        Error failure;
        failure.domain = "co.orvento.Zelmar.Exception";
        failure.code = 1;
        failure.description = std::move(description);
        return failure;
    };
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error) {
        return foreign("No exception was thrown.");
    }
    // Handlers are tried in order, so the specific types precede std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const Error& thrown) {
        return thrown;
    } catch (const CancellationError& cancelled) {
        return cancelled.error();
    } catch (const std::exception& other) {
        return foreign(other.what());
    } catch (...) {
        return foreign("An exception of an unknown type was thrown.");
    }
}

} // namespace zelmar
