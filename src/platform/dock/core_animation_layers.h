#pragma once

// The platform's compositing layers as the system sees them: a tree of CALayer records (geometry,
// corners, border, background, mask, compositing filter, backdrop filters and values set by key)
// with gradient layers, grouped into transactions. The tree is plain data: a renderer on the view
// toolkit draws it, and tests read it back.
//
// - Geometry is in the superlayer's coordinates with y growing upward (views are not flipped);
//   a layer's bounds are its frame's size at the origin.
// - Every setter acts only on a change and then moves the layer's change stamp forward (stamps come
//   from one process-wide counter, so `treeStamp()` of a tree grows with every change anywhere in
//   it: renderers key their caches on it).
// - A change of a layer inside a tree (a sublayer or a mask) while no open transaction disables
//   actions would animate implicitly on the platform; such changes are counted
//   (`implicitAnimationCount`), so tests can tell that a change happened where nothing may animate.
// - Layers of private classes come from CoreAnimationFilters; they answer selectors and carry
//   values by key ("scale", "effect", "cornerRadii") as their class provides.
// Main thread only.

#include "foundation/bytes.h"
#include "foundation/color/color.h"
#include "foundation/geometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

// The corners of a layer (y up): minXMinY is the bottom left.
using CACornerMask = std::uint8_t;
inline constexpr CACornerMask kCALayerMinXMinYCorner = 1;
inline constexpr CACornerMask kCALayerMaxXMinYCorner = 2;
inline constexpr CACornerMask kCALayerMinXMaxYCorner = 4;
inline constexpr CACornerMask kCALayerMaxXMaxYCorner = 8;
inline constexpr CACornerMask kCALayerAllCorners = 15;

enum class CALayerCornerCurve { circular, continuous };
// "circular", "continuous".
std::string_view cornerCurveName(CALayerCornerCurve curve);

// The type encoding of the four per-corner radii (minXMaxY, maxXMaxY, maxXMinY, minXMinY), each a
// size of two doubles.
inline constexpr std::string_view kCACornerRadiiEncoding =
    "{CACornerRadii={CGSize=dd}{CGSize=dd}{CGSize=dd}{CGSize=dd}}";

// A boxed value of a struct type: its type encoding and its bytes.
struct EncodedValue {
    std::string objCType;
    Bytes bytes;

    bool operator==(const EncodedValue&) const = default;
};

// Four radii as the boxed value of kCACornerRadiiEncoding (each radius as a size of equal width
// and height), and back; back gives none for any other encoding or length.
EncodedValue encodeCornerRadii(const std::array<double, 4>& radii);
std::optional<std::array<double, 4>> decodeCornerRadii(const EncodedValue& value);

// What a class found by name descends from.
enum class CAClassKind { rootless, object, layer };

struct CAClass {
    std::string name;
    CAClassKind kind = CAClassKind::object;
    // Selectors of the standard set the class does not answer.
    std::set<std::string, std::less<>> missingSelectors;
    // The type encoding of its "cornerRadii" value.
    std::string cornerRadiiEncoding{kCACornerRadiiEncoding};

    bool isKindOfObject() const { return kind != CAClassKind::rootless; }
    bool isKindOfLayer() const { return kind == CAClassKind::layer; }
};

// An instance of an object class found by name.
class CAObject {
public:
    explicit CAObject(std::shared_ptr<const CAClass> objectClass) : class_(std::move(objectClass)) {}
    virtual ~CAObject() = default;

    const std::string& className() const { return class_->name; }

private:
    std::shared_ptr<const CAClass> class_;
};

using CAValue =
    std::variant<bool, double, EncodedValue, std::string, std::vector<double>, Color, std::shared_ptr<CAObject>>;

// The next value of the process-wide change counter (never 0).
std::uint64_t nextCAChangeStamp();

class CAFilterObject;

// Transactions group layer changes. Only whether actions are disabled is modelled: a nested
// transaction sees the setting of the innermost one that made it.
class CATransaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
};

// One transaction with actions disabled, committed when the scope ends.
class CATransactionWithoutActions {
public:
    CATransactionWithoutActions() {
        CATransaction::begin();
        CATransaction::setDisableActions(true);
    }
    ~CATransactionWithoutActions() { CATransaction::commit(); }
    CATransactionWithoutActions(const CATransactionWithoutActions&) = delete;
    CATransactionWithoutActions& operator=(const CATransactionWithoutActions&) = delete;
};

class CALayer {
public:
    // A plain layer of the public class.
    CALayer();
    explicit CALayer(std::shared_ptr<const CAClass> layerClass);
    virtual ~CALayer();
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    const std::string& className() const { return class_->name; }
    // "cornerRadii", "setCornerRadii:", "valueForKey:", "setValue:forKey:", unless the class lacks them.
    bool respondsTo(std::string_view selector) const;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {{0, 0}, frame_.size}; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    CACornerMask maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(CACornerMask corners);
    CALayerCornerCurve cornerCurve() const { return cornerCurve_; }
    void setCornerCurve(CALayerCornerCurve curve);

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    // Opaque black until set.
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    // None: clear.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    // "plusL" (plus lighter) or none (source over).
    const std::optional<std::string>& compositingFilter() const { return compositingFilter_; }
    void setCompositingFilter(std::optional<std::string> filter);

    const std::shared_ptr<CALayer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> mask);
    // What a backdrop does with what lies behind it, in order.
    const std::vector<std::shared_ptr<CAFilterObject>>& filters() const { return filters_; }
    void setFilters(std::vector<std::shared_ptr<CAFilterObject>> filters);

    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    // Adds on top of the others; a layer already here (or elsewhere) moves.
    void addSublayer(std::shared_ptr<CALayer> layer);
    void removeFromSuperlayer();
    CALayer* superlayer() const { return superlayer_; }

    // Values by key. "cornerRadii" reads as zero radii in the class's encoding until set, and as
    // none when the class does not answer it.
    std::optional<CAValue> value(std::string_view key) const;
    void setValue(std::string_view key, CAValue value);

    std::uint64_t changeStamp() const { return stamp_; }
    // The latest stamp in this layer, its mask, its filters and its sublayers.
    std::uint64_t treeStamp() const;
    std::uint64_t implicitAnimationCount() const { return implicitAnimations_; }

protected:
    // Stamps a change of a property of this layer.
    void didChange();
    template <typename T> void assign(T& field, T value) {
        if (field == value) {
            return;
        }
        field = std::move(value);
        didChange();
    }

private:
    void detach();

    std::shared_ptr<const CAClass> class_;
    std::string name_;
    double zPosition_ = 0;
    Rect frame_;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    double cornerRadius_ = 0;
    CACornerMask maskedCorners_ = kCALayerAllCorners;
    CALayerCornerCurve cornerCurve_ = CALayerCornerCurve::circular;
    double borderWidth_ = 0;
    Color borderColor_{0, 0, 0, 1};
    std::optional<Color> backgroundColor_;
    std::optional<std::string> compositingFilter_;
    std::shared_ptr<CALayer> mask_;
    std::vector<std::shared_ptr<CAFilterObject>> filters_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::map<std::string, CAValue, std::less<>> values_;
    CALayer* superlayer_ = nullptr;
    // The layer this one masks.
    CALayer* maskOwner_ = nullptr;
    std::uint64_t stamp_;
    std::uint64_t implicitAnimations_ = 0;
};

class CAGradientLayer final : public CALayer {
public:
    CAGradientLayer();
    explicit CAGradientLayer(std::shared_ptr<const CAClass> layerClass) : CALayer(std::move(layerClass)) {}

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    // None: the colours spread evenly.
    const std::optional<std::vector<double>>& locations() const { return locations_; }
    void setLocations(std::optional<std::vector<double>> locations);
    // Unit coordinates of the layer, y up.
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point point);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point point);

private:
    std::vector<Color> colors_;
    std::optional<std::vector<double>> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

} // namespace zelmar::platform
