#pragma once

// PaletteTemplateExportRequest and PaletteTemplateExportState: what a view asks to export, and the
// exporter's record of the one request it serves. Stale work is told apart by request ids:
//
// - `begin(id)`: while no document is held, serves `id` (true); otherwise changes nothing.
// - `present(document, id, currentID)`: only for the request served, while it is still the
//   current one and no document is held: holds the document and shows the save panel (true).
// - `finish(id, request)`: for the request served, empties the state; clears `request` (true) only
//   when it still holds that request, so a request that took over is left alone.
// - The task identity: none while a document is held, else the current request's id, so a new or
//   cleared request cancels a preparation and none starts while the save panel shows.
// - The suggested name: the template's name when the document holds exactly one, else
//   "Palette Templates".

#include "items/customization/templates/palette_template_document.h"
#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_template.h"

#include "foundation/uuid.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelmar::editor {

struct PaletteTemplateExportRequest {
    using Source = std::variant<PaletteConfiguration, std::vector<PaletteTemplate>>;

    Uuid id = Uuid::random();
    Source source;

    bool operator==(const PaletteTemplateExportRequest&) const = default;
};

struct PaletteTemplateExportState {
    static constexpr std::string_view kDefaultName = "Palette Templates";

    std::optional<Uuid> requestID;
    std::optional<PaletteTemplateDocument> document;
    bool isPresented = false;

    bool begin(const Uuid& id);
    bool present(PaletteTemplateDocument prepared, const Uuid& id, const std::optional<Uuid>& currentID);
    // `id` is taken by value: it may be the state's own, which finishing empties.
    bool finish(std::optional<Uuid> id, std::optional<PaletteTemplateExportRequest>& request);

    std::optional<Uuid> taskIdentity(const std::optional<PaletteTemplateExportRequest>& request) const;
    std::string suggestedFileName() const;

    bool operator==(const PaletteTemplateExportState&) const = default;
};

} // namespace zelmar::editor
