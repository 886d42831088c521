#pragma once
// A canvas is the root of a user-interface tree. A screen-space canvas covers the screen (overlay:
// world units are screen pixels; camera: a plane in front of a camera); a world-space canvas is a
// rectangle placed like any object. Canvases draw by sort order; within one, children draw after
// (over) their parents and later siblings over earlier ones.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class RectTransform;
class Transform;
struct UiDrawList;

// An interface component with plain fields that change what is laid out or drawn (a text's size, a
// group's spacing). A field written directly tells no one, so each frame the running ones' keys are
// compared with the last seen; a changed key marks the canvas above.
class UiSettings {
public:
    UiSettings() = default;
    UiSettings(const UiSettings&) {}
    UiSettings& operator=(const UiSettings&) { return *this; }
    virtual ~UiSettings();
    virtual std::uint64_t SettingsKey() const = 0;
    // Marks the canvases whose components' keys changed since the last call.
    static void CheckAll();

protected:
    // From the component's enable and disable: it starts or stops being compared, and its canvas
    // lays out and draws again either way.
    void StartSettings(const Component* self);
    // `mark` false when the component is being deleted (the tree above may be gone).
    void StopSettings(bool mark = true);

private:
    const Component* owner_ = nullptr;
    std::uint64_t seen_ = 0;
    size_t index_ = SIZE_MAX;
};

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour, public UiSettings {
public:
    Canvas();
    Canvas(const Canvas& o);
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
    // where something changed (the frame does it after input and before drawing).
    static void ForceUpdateCanvases();
    // Running canvases, in no particular order (Internal_StartNumber gives the order they started).
    static const std::vector<Canvas*>& Running();
    // Changes whenever a canvas starts or stops (graphics re-find their canvas).
    static unsigned Epoch();

    // Change tracking, kept on root canvases. Whatever changes what a canvas lays out or draws marks
    // the root canvas above `t` (`layout` false: only how it looks changed); a canvas left unmarked
    // keeps its laid-out rectangles and its built batch. Marks made while a layout pass runs are
    // that pass's own moves and are not kept.
    static void MarkChanged(const Transform* t, bool layout = true);
    // The root canvas above (or on) `t`, else null.
    static Canvas* RootAbove(const Transform* t);
    // Takes what moved and what changed its settings since the last call and marks their canvases.
    static void CollectChanges();
    bool Internal_LayoutDirty() const { return layoutDirty_; }
    void Internal_ClearLayoutDirty() { layoutDirty_ = false; }
    bool Internal_BatchDirty() const { return batchDirty_; }
    // The batch built when the canvas was last drawn, reused while nothing under it changed.
    UiDrawList& Internal_Built();
    void Internal_SetBuilt(std::uint64_t atlasGeneration, bool animating) {
        batchDirty_ = animating;
        builtAtlas_ = atlasGeneration;
        builtNumber_ = NextBuiltNumber();
    }
    std::uint64_t Internal_BuiltAtlas() const { return builtAtlas_; }
    // Changes each time the batch is built (one count for all canvases, so no two builds share one).
    std::uint64_t Internal_BuiltNumber() const { return builtNumber_; }
    // Counts up as canvases start running: of two with one sort order, the one started first draws
    // first (below). Zero while not running.
    std::uint64_t Internal_StartNumber() const { return startNumber_; }
    std::uint64_t SettingsKey() const override;

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    friend class CanvasScaler;
    void PlaceOnScreen(int width, int height);
    float scaleFactor_ = 1.0f;
    bool layoutDirty_ = true, batchDirty_ = true;
    std::uint64_t builtAtlas_ = 0, builtNumber_ = 0, startNumber_ = 0;
    size_t runningIndex_ = SIZE_MAX;  // place in the running list
    static std::uint64_t NextBuiltNumber();
    void StopRunning();
    std::unique_ptr<UiDrawList> built_;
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
