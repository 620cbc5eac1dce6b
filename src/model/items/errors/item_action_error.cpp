/*
 * Ties the generic enumeration helpers to this enumeration's domain and range of codes.
 */
#include "model/items/errors/item_action_error.h"

#include "model/items/errors/enumerated_error.h"

namespace zelmar {

Error toError(ItemActionError error) {
    return enumeratedError(kItemActionErrorDomain, error, {});
}

std::optional<ItemActionError> itemActionError(const Error& error) {
    // The bound has to be the last enumerator: code 4 reads back, code 5 answers nothing.
    return enumeratedErrorCase(error, kItemActionErrorDomain, ItemActionError::operationUnavailable);
}

} // namespace zelmar
