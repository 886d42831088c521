/*
 * Tests pointer positions against rect masks and builds the extra vertices of shadows and
 * outlines. Both effects append moved, recoloured copies behind the original vertices, then rotate
 * the list so that the copies come first and the originals keep their own order at the end.
 */
#include "platform/ui/Mask.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const {
    return RectTransformUtility::RectangleContainsScreenPoint(RectTransformOf(gameObject()), screenPoint, eventCamera);
}

// The colour goes in as bytes, so a change too small to alter a byte leaves the key as it was.
// Outline inherits this key.
std::uint64_t Shadow::SettingsKey() const {
    const Color32 c(effectColor);
    detail::Key k;
    k << c.r << c.g << c.b << c.a << useGraphicAlpha << effectDistance.x << effectDistance.y;
    return k.k;
}

void Shadow::ModifyMesh(UiMesh& mesh) const {
    size_t n = mesh.vertices.size();
    if (n == 0) return;
    mesh.vertices.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        UiVertex v = mesh.vertices[i];
        v.position.x += effectDistance.x;
        v.position.y += effectDistance.y;
        Color32 c(effectColor);
        // Scales one alpha by the other in whole numbers: 128 and 128 give 128 * 128 / 255 = 64.
        if (useGraphicAlpha) c.a = static_cast<std::uint8_t>(c.a * v.color.a / 255);
        v.color = c;
        mesh.vertices.push_back(v);
    }
    // Copies first: rotate them to the front so they draw beneath.
    std::rotate(mesh.vertices.begin(), mesh.vertices.begin() + static_cast<std::ptrdiff_t>(n), mesh.vertices.end());
}

void Outline::ModifyMesh(UiMesh& mesh) const {
    size_t n = mesh.vertices.size();
    if (n == 0) return;
    const Vector2 offsets[4] = {effectDistance, {effectDistance.x, -effectDistance.y}, {-effectDistance.x, effectDistance.y},
                                -effectDistance};
    // Room for the originals and four copies: 4 vertices become 20, with the originals at 16 to 19
    // after the rotation.
    mesh.vertices.reserve(n * 5);
    for (const Vector2& o : offsets)
        for (size_t i = 0; i < n; ++i) {
            UiVertex v = mesh.vertices[i];
            v.position.x += o.x;
            v.position.y += o.y;
            Color32 c(effectColor);
            if (useGraphicAlpha) c.a = static_cast<std::uint8_t>(c.a * v.color.a / 255);
            v.color = c;
            mesh.vertices.push_back(v);
        }
    std::rotate(mesh.vertices.begin(), mesh.vertices.begin() + static_cast<std::ptrdiff_t>(n), mesh.vertices.end());
}

}  // namespace platform
