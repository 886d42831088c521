#include "platform/ui/Image.h"

#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

const Texture2D* Image::mainTexture() const { return sprite_ ? TextureAssets::TextureOf(sprite_.get()).get() : nullptr; }

float Image::preferredWidth() const { return sprite_ ? TextureAssets::RectOf(sprite_.get()).width / pixelsPerUnitMultiplier : 0.0f; }
float Image::preferredHeight() const { return sprite_ ? TextureAssets::RectOf(sprite_.get()).height / pixelsPerUnitMultiplier : 0.0f; }

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta(Vector2(preferredWidth(), preferredHeight()));
}

void Image::PopulateMesh(UiMesh& out) const { Graphic::PopulateMesh(out); }

float RawImage::preferredWidth() const { return texture_ ? texture_->width() * uvRect_.width : 0.0f; }
float RawImage::preferredHeight() const { return texture_ ? texture_->height() * uvRect_.height : 0.0f; }

void RawImage::SetNativeSize() {
    if (!texture_) return;
    RectTransform* rt = rectTransform();
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta(Vector2(preferredWidth(), preferredHeight()));
}

void RawImage::PopulateMesh(UiMesh& out) const {
    Rect r = rectTransform()->rect();
    out.AddQuad(r.min(), r.max(), uvRect_.min(), uvRect_.max(), Color32(color()));
}

}  // namespace platform
