// Interface components and sprites, so that scene and template files can hold canvases and their
// contents.
#include "platform/RegisterTypes.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/SceneLinks.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAssets.h"

namespace platform {

// The overload is chosen by the tag's type alone. A sprite is described without fields, because
// the codec below reads and writes it as a single value.
TypeInfo& DescribeType(TypeTag<Sprite>) { return json::detail::Builtin("Platform.Sprite", typeid(Sprite), TypeKind::Class); }

namespace json {
// Stores a sprite as the path of its picture, never its contents. A null sprite is a valid value
// and gives an empty one, which keeps it apart from a sprite that cannot be written: that one
// reports an error, returns false and leaves `out` untouched.
bool Codec<std::shared_ptr<Sprite>, void>::Write(Writer& w, const std::shared_ptr<Sprite>& v, Value& out) {
    if (!v) {
        out = Value();
        return true;
    }
    std::string path = TextureAssets::PathOf(v.get());
    // No path means the sprite is not known to TextureAssets, so there would be nothing for Read
    // to look up later.
    if (path.empty()) {
        w.Error("A sprite made in code (" + v->name + ") cannot be written; left out");
        return false;
    }
    out = w.doc().String(path);
    return true;
}

// The counterpart of Write: null clears the sprite and a string is looked up as a path. On either
// failure `v` keeps the sprite it held before, and the error tells what was found in its place.
bool Codec<std::shared_ptr<Sprite>, void>::Read(Reader& r, const Value& in, std::shared_ptr<Sprite>& v) {
    if (in.IsNull()) {
        v = nullptr;
        return true;
    }
    if (!in.IsString()) {
        r.Error("Expected the path of a picture but got " + Excerpt(in));
        return false;
    }
    std::string path(in.AsString());
    // Held in a local until the lookup is known to have worked, so an unknown path does not wipe
    // the current sprite.
    auto found = TextureAssets::LoadSprite(path);
    if (!found) {
        r.Error("Unknown picture \"" + path + "\"");
        return false;
    }
    v = std::move(found);
    return true;
}
}  // namespace json

// Pairs each enumerator with its text, as do the enum descriptions that follow. The text is
// written out by hand, so renaming an enumerator in C++ does not change it, and a new enumerator
// has no text until it gets its own line here.
TypeInfo& DescribeType(TypeTag<RenderMode>) {
    return TypeBuilder<RenderMode>("Platform.RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace)
        .Info();
}
// The plus sign joins the enclosing class to the nested enum, in the style of .NET type names. The
// alias only shortens the lines below it.
TypeInfo& DescribeType(TypeTag<CanvasScaler::ScaleMode>) {
    using M = CanvasScaler::ScaleMode;
    return TypeBuilder<M>("Platform.CanvasScaler+ScaleMode")
        .Value("ConstantPixelSize", M::ConstantPixelSize)
        .Value("ScaleWithScreenSize", M::ScaleWithScreenSize)
        .Value("ConstantPhysicalSize", M::ConstantPhysicalSize)
        .Info();
}
TypeInfo& DescribeType(TypeTag<CanvasScaler::ScreenMatchMode>) {
    using M = CanvasScaler::ScreenMatchMode;
    return TypeBuilder<M>("Platform.CanvasScaler+ScreenMatchMode")
        .Value("MatchWidthOrHeight", M::MatchWidthOrHeight)
        .Value("Expand", M::Expand)
        .Value("Shrink", M::Shrink)
        .Info();
}
TypeInfo& DescribeType(TypeTag<Image::Type>) {
    using T = Image::Type;
    return TypeBuilder<T>("Platform.Image+Type")
        .Value("Simple", T::Simple)
        .Value("Sliced", T::Sliced)
        .Value("Tiled", T::Tiled)
        .Value("Filled", T::Filled)
        .Info();
}
TypeInfo& DescribeType(TypeTag<Image::FillMethod>) {
    using F = Image::FillMethod;
    return TypeBuilder<F>("Platform.Image+FillMethod")
        .Value("Horizontal", F::Horizontal)
        .Value("Vertical", F::Vertical)
        .Value("Radial90", F::Radial90)
        .Value("Radial180", F::Radial180)
        .Value("Radial360", F::Radial360)
        .Info();
}
// Not tied to text alone: LayoutGroup uses the same enum for childAlignment, so a change to these
// names reaches layout groups too.
TypeInfo& DescribeType(TypeTag<TextAnchor>) {
    return TypeBuilder<TextAnchor>("Platform.TextAnchor")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight)
        .Info();
}
TypeInfo& DescribeType(TypeTag<HorizontalWrapMode>) {
    return TypeBuilder<HorizontalWrapMode>("Platform.HorizontalWrapMode")
        .Value("Wrap", HorizontalWrapMode::Wrap)
        .Value("Overflow", HorizontalWrapMode::Overflow)
        .Info();
}
// Shares the name Overflow with the horizontal enum. The two do not clash, because each list
// belongs to its own type.
TypeInfo& DescribeType(TypeTag<VerticalWrapMode>) {
    return TypeBuilder<VerticalWrapMode>("Platform.VerticalWrapMode")
        .Value("Truncate", VerticalWrapMode::Truncate)
        .Value("Overflow", VerticalWrapMode::Overflow)
        .Info();
}

TypeInfo& DescribeType(TypeTag<Selectable::Transition>) {
    return TypeBuilder<Selectable::Transition>("Platform.Selectable+Transition")
        .Value("None", Selectable::Transition::None)
        .Value("ColorTint", Selectable::Transition::ColorTint)
        .Info();
}
TypeInfo& DescribeType(TypeTag<Slider::Direction>) {
    using D = Slider::Direction;
    return TypeBuilder<D>("Platform.Slider+Direction")
        .Value("LeftToRight", D::LeftToRight)
        .Value("RightToLeft", D::RightToLeft)
        .Value("BottomToTop", D::BottomToTop)
        .Value("TopToBottom", D::TopToBottom)
        .Info();
}

// A plain value with two fields and no base, unlike the components registered below.
TypeInfo& DescribeType(TypeTag<ButtonCall>) {
    return TypeBuilder<ButtonCall>("Platform.ButtonCall").Field("target", &ButtonCall::target).Field("operation", &ButtonCall::operation).Info();
}

// Describes the interface components, each base ahead of the types that build on it: Graphic
// before Image, RawImage and Text, LayoutGroup before the row and column groups, Selectable before
// Button and Slider. Field takes a pointer to a public member, while Property takes a getter and a
// setter, for values that are private or whose change has to do more than store them.
// RectTransform shows why: set_sizeDelta also moves the children and marks the canvas, which a
// bare write to the member would not do.
void RegisterPlatformUiTypes() {
    // Passed with every property below; the fields are registered without it.
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    // The result is dropped, so the call is made for its effect alone. Sprite has no builder chain
    // here, as it is described by the overload above.
    TypeOf<Sprite>();
    // The rect before the anchored position: setting the anchors moves the rectangle.
    TypeBuilder<RectTransform>("Platform.RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin, kSet)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax, kSet)
        .Property("pivot", &RectTransform::pivot, &RectTransform::set_pivot, kSet)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta, kSet)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition, kSet);
    // Canvas and CanvasScaler each have a referencePixelsPerUnit of their own. They are separate
    // members under one name, so a value given for one does not set the other.
    TypeBuilder<Canvas>("Platform.Canvas")
        .Base<Behaviour>()
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    TypeBuilder<CanvasScaler>("Platform.CanvasScaler")
        .Base<Behaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);
    // Only alpha goes through a setter; the three switches are plain members.
    TypeBuilder<CanvasGroup>("Platform.CanvasGroup")
        .Base<Behaviour>()
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha, kSet)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Colour and raycastTarget are described once here and reach Image, RawImage and Text through
    // their base, so they must not be listed again there.
    TypeBuilder<Graphic>("Platform.Graphic")
        .Base<Behaviour>()
        .Property("color", &Graphic::color, &Graphic::set_color, kSet)
        .Field("raycastTarget", &Graphic::raycastTarget);
    // The sprite's value passes through the codec above, so a file names a picture by its path.
    // The sprite and the fill amount go through their setters, the rest are plain members.
    TypeBuilder<Image>("Platform.Image")
        .Base<Graphic>()
        .Property("sprite", &Image::sprite, &Image::set_sprite, kSet)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount, kSet)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillCenter", &Image::fillCenter)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    TypeBuilder<RawImage>("Platform.RawImage")
        .Base<Graphic>()
        .Property("texture", &RawImage::texture, &RawImage::set_texture, kSet)
        .Property("uvRect", &RawImage::uvRect, &RawImage::set_uvRect, kSet);
    // The neutral value of the six sizes is -1, not 0: a minWidth of 0 asks for no width at all,
    // while -1 leaves the width to the child's content.
    TypeBuilder<LayoutElement>("Platform.LayoutElement")
        .Base<Behaviour>()
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    // The class is abstract, so no object is made of it directly. It is described for the sake of
    // the groups below, which take childAlignment from it.
    TypeBuilder<LayoutGroup>("Platform.LayoutGroup").Base<Behaviour>().Field("childAlignment", &LayoutGroup::childAlignment);
    using StackGroup = HorizontalOrVerticalLayoutGroup;
    // Also only a base, as its constructor is protected. The settings that rows and columns share
    // are listed here once.
    TypeBuilder<StackGroup>("Platform.HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Field("spacing", &StackGroup::spacing)
        .Field("childForceExpandWidth", &StackGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &StackGroup::childForceExpandHeight)
        .Field("childControlWidth", &StackGroup::childControlWidth)
        .Field("childControlHeight", &StackGroup::childControlHeight)
        .Field("reverseArrangement", &StackGroup::reverseArrangement);
    // Adds no fields: the direction is fixed by the constructor and is not a setting, so the
    // choice between this type and the vertical one is what makes a row or a column.
    TypeBuilder<HorizontalLayoutGroup>("Platform.HorizontalLayoutGroup").Base<StackGroup>();
    TypeBuilder<VerticalLayoutGroup>("Platform.VerticalLayoutGroup").Base<StackGroup>();
    // Base of Button and Slider, which take these three settings from here. Interactable goes
    // through its setter, the other two are written directly.
    TypeBuilder<Selectable>("Platform.Selectable")
        .Base<Behaviour>()
        .Property("interactable", &Selectable::interactable, &Selectable::set_interactable, kSet)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("transition", &Selectable::transition);
    TypeBuilder<Button>("Platform.Button").Base<Selectable>().Field("onClickCalls", &Button::onClickCalls);
    // Range before value: the value is kept inside the range.
    TypeBuilder<Slider>("Platform.Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Property("minValue", &Slider::minValue, &Slider::set_minValue, kSet)
        .Property("maxValue", &Slider::maxValue, &Slider::set_maxValue, kSet)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers, kSet)
        .Property("value", &Slider::value, &Slider::set_value, kSet);
    // The string is the one value here with a setter; size, alignment, overflow and best-fit
    // settings are plain members. The colour comes from Graphic.
    TypeBuilder<Text>("Platform.Text")
        .Base<Graphic>()
        .Property("text", &Text::text, &Text::set_text, kSet)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

}  // namespace platform
