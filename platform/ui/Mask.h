#pragma once
// Clipping and mesh effects. A mask (or a rect mask) clips everything under it to its rectangle, for
// drawing and for pointer events; a mask may hide its own graphic. A shadow draws its graphic again
// offset and coloured beneath it; an outline does so in four directions.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RectMask2D : public Behaviour, public RaycastFilter, public UiSettings {
public:
    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;
    std::uint64_t SettingsKey() const override { return 0; }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }

private:
    UiPartMark partMark_;
};

class Mask : public RectMask2D {
public:
    bool showMaskGraphic = true;
    std::uint64_t SettingsKey() const override { return showMaskGraphic ? 1u : 2u; }
};

// Changes a graphic's quads before they are drawn.
class MeshEffect : public Behaviour, public UiSettings {
public:
    virtual void ModifyMesh(UiMesh& mesh) const = 0;
    std::uint64_t SettingsKey() const override { return 0; }

protected:
    void Internal_Enable() override { StartSettings(this); }
    void Internal_Disable() override { StopSettings(); }

private:
    UiPartMark partMark_;
};

class Shadow : public MeshEffect {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};
    // The copy's alpha follows the graphic's own.
    bool useGraphicAlpha = true;
    void ModifyMesh(UiMesh& mesh) const override;
    std::uint64_t SettingsKey() const override;
};

class Outline : public Shadow {
public:
    void ModifyMesh(UiMesh& mesh) const override;
};

}  // namespace platform
