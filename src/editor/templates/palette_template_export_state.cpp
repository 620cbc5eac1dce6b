/*
 * Tracks one export from begin through present to finish, holding at most one document; present
 * and finish refuse an id other than the one last begun.
 */
#include "editor/templates/palette_template_export_state.h"

namespace zelmar::editor {

bool PaletteTemplateExportState::begin(const Uuid& id) {
    if (document) {
        return false;
    }
    requestID = id;
    return true;
}

bool PaletteTemplateExportState::present(PaletteTemplateDocument prepared, const Uuid& id,
                                         const std::optional<Uuid>& currentID) {
    if (requestID != id || currentID != id || document) {
        return false;
    }
    document = std::move(prepared);
    isPresented = true;
    return true;
}

bool PaletteTemplateExportState::finish(std::optional<Uuid> id, std::optional<PaletteTemplateExportRequest>& request) {
    // An empty id is refused first: it would equal an idle state's empty requestID, and *id would
    // then read no value.
    if (!id || id != requestID) {
        return false;
    }
    *this = {};
    // The state is already emptied here, even when false is returned because the request is gone
    // or newer.
    if (request && request->id == *id) {
        request.reset();
        return true;
    }
    return false;
}

std::optional<Uuid>
PaletteTemplateExportState::taskIdentity(const std::optional<PaletteTemplateExportRequest>& request) const {
    if (document || !request) {
        return std::nullopt;
    }
    return request->id;
}

std::string PaletteTemplateExportState::suggestedFileName() const {
    if (document && document->archive.templates.size() == 1) {
        return document->archive.templates.front().name;
    }
    return std::string(kDefaultName);
}

} // namespace zelmar::editor
