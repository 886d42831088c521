#pragma once
// A canvas is the root of a user-interface tree. A screen-space canvas covers the screen (overlay:
// world units are screen pixels; camera: a plane in front of a camera); a world-space canvas is a
// rectangle placed like any object. Canvases draw by sort order; within one, children draw after
// (over) their parents and later siblings over earlier ones.
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    Canvas() = default;
    Canvas(const Canvas& o)
        : Behaviour(o), renderMode(o.renderMode), worldCamera(o.worldCamera), planeDistance(o.planeDistance),
          sortingOrder(o.sortingOrder), overrideSorting(o.overrideSorting), referencePixelsPerUnit(o.referencePixelsPerUnit),
          scaleFactor_(o.scaleFactor_) {}
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    // A nested canvas with its own sort order.
    bool overrideSorting = false;
    float referencePixelsPerUnit = 100.0f;

    float scaleFactor() const { return scaleFactor_; }
    void set_scaleFactor(float f) { scaleFactor_ = f > 0.0001f ? f : 0.0001f; }

    RectTransform* rectTransform() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The camera raycasts use: null for overlays (and camera canvases without a camera).
    Camera* eventCamera() const;
    // Draw order between canvases: overlays above camera and world canvases, then by sort order.
    int EffectiveSortOrder() const;

    // Places every root screen-space canvas over the screen as it is now and lays out every canvas
    // (the frame does it after input and before drawing).
    static void ForceUpdateCanvases();
    // Running canvases, in the order they started.
    static const std::vector<Canvas*>& Running();
    // What the layout saw after this canvas's last layout (the layout pass compares it).
    std::uint64_t Internal_LaidOutKey() const { return laidOutKey_; }
    void Internal_SetLaidOutKey(std::uint64_t k) { laidOutKey_ = k; }
    // Changes whenever a canvas starts or stops (graphics re-find their canvas).
    static unsigned Epoch();

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    friend class CanvasScaler;
    void PlaceOnScreen(int width, int height);
    float scaleFactor_ = 1.0f;
    std::uint64_t laidOutKey_ = 0;
};

// Scales a root canvas with the screen.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height, between blends them on a log scale.
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;
    // Physical mode: the dots per inch a picture was made for, and the density assumed when the screen reports none.
    float defaultSpriteDPI = 96.0f;
    float fallbackScreenDPI = 96.0f;

    // The canvas scale for a screen of that size and density.
    float ScaleFor(const Vector2& screenSize, float dpi) const;
};

}  // namespace platform
