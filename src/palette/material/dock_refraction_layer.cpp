/*
 * Builds a glass refraction out of a field layer, one shape sublayer in it, and a glassBackground
 * filter that is given the field's name as its source. Creation is all or nothing: the classes,
 * the filter, the shape's per-corner radii and the filter's input keys are checked in turn, and a
 * failed check logs an error and returns null. The filter's inputs are written only once the
 * checks have passed.
 */
#include "palette/material/dock_refraction_layer.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <set>
#include <string>

namespace zelmar {
namespace {

constexpr std::string_view kFieldName = "Tamberlin.refraction";
constexpr std::string_view kShapeName = "Tamberlin.refraction.shape";
constexpr std::string_view kSourceSublayerNameKey = "inputSourceSublayerName";
constexpr std::string_view kFillColorKey = "inputFaceColorMatrixFillColor";

// False both when the name is unknown and when it names something other than a layer.
bool isLayerClass(const platform::CoreAnimationFilters& coreAnimation, std::string_view name) {
    const std::shared_ptr<const platform::CAClass> found = coreAnimation.classNamed(name);
    return found && found->isKindOfLayer();
}

// The looser test is for the output effect, which is created as an object and not as a layer.
bool isObjectClass(const platform::CoreAnimationFilters& coreAnimation, std::string_view name) {
    const std::shared_ptr<const platform::CAClass> found = coreAnimation.classNamed(name);
    return found && found->isKindOfObject();
}

} // namespace

// Serves twice: as the values written to each new filter and as the source of the required key
// names. Adding an entry therefore also makes creation fail on a filter that does not report that
// key. The count 35 and the sizes and indices in requiredInputKeys have to change with it.
const std::array<std::pair<std::string_view, double>, 35> DockRefractionLayer::fixedInputs = {{
    {"inputInnerRefractionAmount", 0},
    {"inputInnerRefractionHeight", 13},
    {"inputOuterRefractionAmount", 0},
    {"inputOuterRefractionHeight", 0},
    {"inputRefractionDistance0", -1},
    {"inputRefractionDistance1", 0},
    {"inputRefractionOpacity", 0},
    {"inputBlurRadius", 0},
    {"inputBlurOpacity0", 1},
    {"inputBlurOpacity1", 1},
    {"inputBlurOpacity2", 1},
    {"inputBlurOpacity3", 1},
    {"inputBlurOpacity4", 1},
    {"inputBlurDistance0", 0},
    {"inputBlurDistance1", 0},
    {"inputBlurDistance2", 0},
    {"inputBlurDistance3", 0},
    {"inputBlurDistance4", 0},
    {"inputFaceOpacity", 1},
    {"inputFaceColorMatrixWhite", 1},
    {"inputFaceColorMatrixBlack", 0},
    {"inputFaceColorMatrixSaturation", 1},
    {"inputFaceColorMatrixMaxLuma", 1},
    {"inputFaceColorMatrixMaxLumaSDR", 1},
    {"inputBleedOpacity", 0},
    {"inputShadowOpacity", 0},
    {"inputRingShadowOpacity", 0},
    {"inputKeyFillHighlightAmount", 0},
    {"inputBlurFillLightenOpacity", 0},
    {"inputBlurFillDarkenOpacity", 0},
    {"inputBlurFillNormalOpacity", 0},
    {"inputSDRHoldingToneEnabled", 0},
    {"inputSDRShadowOpacity", 0},
    {"inputMaxHeadroom", 1},
    {"inputClamp", 1},
}};

std::array<std::string_view, 37> DockRefractionLayer::requiredInputKeys() {
    std::array<std::string_view, 37> keys{};
    std::transform(fixedInputs.begin(), fixedInputs.end(), keys.begin(), [](const auto& input) { return input.first; });
    // The table fills indices 0 to 34. These two follow separately because they take a name and a
    // colour, while the table holds only doubles.
    keys[35] = kSourceSublayerNameKey;
    keys[36] = kFillColorKey;
    return keys;
}

std::unique_ptr<DockRefractionLayer> DockRefractionLayer::create(const CAPrivateSupport& support) {
    platform::CoreAnimationFilters& coreAnimation = support.coreAnimation();
    const bool hasClasses = isLayerClass(coreAnimation, "CASDFLayer") &&
                            isLayerClass(coreAnimation, "CASDFElementLayer") &&
                            isObjectClass(coreAnimation, "CASDFOutputEffect");
    // Made before the test below so that a missing class and a missing filter end in the same log
    // line and return.
    std::shared_ptr<platform::CAFilterObject> filter = support.makeFilter("glassBackground");
    if (!hasClasses || !filter) {
        Loggers::tamberlinRefraction.error("Glass refraction is unavailable because the compositor lacks a required "
                                           "SDF class or glassBackground filter");
        return nullptr;
    }
    // Relies on the class checks above: the shape is dereferenced right after this.
    std::shared_ptr<platform::CALayer> field = coreAnimation.makeLayerOfClass("CASDFLayer");
    std::shared_ptr<platform::CALayer> shape = coreAnimation.makeLayerOfClass("CASDFElementLayer");
    // Needs a real shape layer, because the probe looks at the value the layer returns and not
    // just at its class.
    if (!CAPrivateSupport::supportsExplicitCornerRadii(*shape)) {
        Loggers::tamberlinRefraction.error(
            "Glass refraction is unavailable because the compositor lacks the expected per-corner radii "
            "representation");
        return nullptr;
    }
    // A filter without the selector and one that answers nothing both end as nullopt. An empty
    // list passes this test, but then fails below with all 37 keys missing.
    const std::optional<std::vector<std::string>> inputKeys =
        filter->respondsTo("inputKeys") ? filter->inputKeys() : std::nullopt;
    if (!inputKeys) {
        Loggers::tamberlinRefraction.error("The glassBackground filter does not expose its supported input keys");
        return nullptr;
    }
    // The field must have its name before the filter is given it below.
    field->setName(std::string(kFieldName));
    shape->setName(std::string(kShapeName));
    field->setValue("effect", coreAnimation.makeObjectOfClass("CASDFOutputEffect"));
    field->addSublayer(shape);

    // The views point into the strings of inputKeys, which must stay alive and unchanged while
    // this set is used.
    const std::set<std::string_view> supported(inputKeys->begin(), inputKeys->end());
    // Collects all missing keys before failing, so one log line names them all. The set sorts
    // them, giving for example "inputClamp, inputMaxHeadroom" although the table has these two the
    // other way round.
    std::set<std::string_view> missing;
    for (const std::string_view required : requiredInputKeys()) {
        if (!supported.contains(required)) {
            missing.insert(required);
        }
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string_view key : missing) {
            list += (list.empty() ? "" : ", ") + std::string(key);
        }
        Loggers::tamberlinRefraction.error("The glassBackground filter lacks required inputs %{public}s", list);
        return nullptr;
    }
    // Taken from the layer and not from the constant, so the filter's source name cannot differ
    // from the name the field carries.
    filter->setValue(kSourceSublayerNameKey, field->name());
    // Comes after the key check, so no value is set for an input that the filter does not report.
    for (const auto& [key, value] : fixedInputs) {
        filter->setValue(key, value);
    }
    filter->setValue(kFillColorKey, Color{0, 0, 0, 0});
    return std::unique_ptr<DockRefractionLayer>(
        new DockRefractionLayer(std::move(field), std::move(shape), std::move(filter)));
}

} // namespace zelmar
