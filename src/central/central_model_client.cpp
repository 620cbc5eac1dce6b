/*
 * Answers with the program's client while something still owns it, and otherwise with one absent
 * client, created on first need.
 */
#include "central/central_model_client.h"

namespace zelmar {

std::shared_ptr<CentralModelClient> CentralModelClientHold::get() const {
    if (std::shared_ptr<CentralModelClient> client = client_.lock()) {
        return client;
    }
    static const std::shared_ptr<AbsentCentralModelClient> absent = std::make_shared<AbsentCentralModelClient>();
    return absent;
}

} // namespace zelmar
