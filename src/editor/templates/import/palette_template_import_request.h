#pragma once

// PaletteTemplateImportRequest: one import of one chosen template document. A new identifier per
// request, so the result of an import whose view has closed (or been replaced) is recognised and
// dropped instead of landing in a later one.

#include "foundation/url.h"
#include "foundation/uuid.h"

namespace zelmar::editor {

struct PaletteTemplateImportRequest {
    Uuid id;
    Url url;
    bool operator==(const PaletteTemplateImportRequest&) const = default;
};

} // namespace zelmar::editor
