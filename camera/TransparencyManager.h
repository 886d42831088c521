#pragma once
// Fades see-through scenery that stands between the camera and its target to half transparency,
// and back once it no longer blocks the view.
#include <map>
#include <memory>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace platform {
class GameObject;
class Material;
}

class TransparencyManager : public platform::GameBehaviour {
public:
    struct TransObject {
        float originalAlpha = 1.0f;
        bool fadeIn = true;
        float fadeoutTimer = 0.0f;
        platform::Ref<platform::GameObject> object;
        // The renderer's own material while it fades, and the one it had before.
        std::shared_ptr<platform::Material> original;
    };

    static constexpr float fadeoutTimerMax = 0.1f;
    // An alpha this close to the original counts as back (32-bit smoothing never lands on it exactly).
    static constexpr float ArrivedTolerance = 0.001f;

    float TransparencyMax = 0.5f;
    float TransparencyFadeOut = 0.2f;
    float TransparencyFadeIn = 0.1f;
    float fadeVelocity = 0.0f;

    // The registered manager, else a new "TransparencyManager" under the camera root.
    static TransparencyManager* Instance();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // The object blocks the view this frame.
    void UpdateObject(platform::GameObject* obj);
    static float GetAlpha(const platform::GameObject* obj);
    static void SetAlpha(platform::GameObject* obj, float alpha);
    bool IsFading(const platform::GameObject* obj) const { return objects.count(obj) != 0; }
    size_t FadingCount() const { return objects.size(); }

private:
    void Restore(TransObject& entry);
    static platform::Ref<TransparencyManager> instance;
    std::map<const platform::GameObject*, TransObject> objects;
};
