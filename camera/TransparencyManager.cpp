/*
 * Keeps a map of the objects now being faded and moves their alpha a little per frame.
 * UpdateObject enters a blocker or renews its entry, and Update then fades it towards
 * TransparencyMax while those reports keep coming. Once they stop, the same loop eases the alpha
 * back to the value saved at entry, gives the renderer its old material and drops the entry.
 * Destruction and application quit restore whatever is still in the map.
 */
#include "camera/TransparencyManager.h"

#include <cmath>

#include "camera/CameraInstance.h"
#include "camera/utils/CameraMath.h"
#include "platform/math/Maths.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using platform::GameObject;

platform::Ref<TransparencyManager> TransparencyManager::instance;

TransparencyManager* TransparencyManager::Instance() {
    if (!instance) instance = CameraInstance::CreateInstance<TransparencyManager>("TransparencyManager");
    return instance.get();
}

void TransparencyManager::Awake() {
    // The first manager to register stays; a later one does not replace it.
    if (!instance) instance = this;
}

void TransparencyManager::OnDestroy() {
    for (auto& [obj, entry] : objects) Restore(entry);
    objects.clear();
    if (instance.get() == this) instance = nullptr;
}

// An object without a mesh renderer or material reads as fully opaque, 1.0.
float TransparencyManager::GetAlpha(const GameObject* obj) {
    auto* r = obj ? obj->GetComponent<platform::MeshRenderer>() : nullptr;
    auto m = r ? r->sharedMaterial() : nullptr;
    return m ? m->color().a : 1.0f;
}

void TransparencyManager::SetAlpha(GameObject* obj, float alpha) {
    auto* r = obj ? obj->GetComponent<platform::MeshRenderer>() : nullptr;
    auto m = r ? r->sharedMaterial() : nullptr;
    if (!m) return;
    platform::Color c = m->color();
    c.a = alpha;
    m->set_color(c);
}

void TransparencyManager::UpdateObject(GameObject* obj) {
    if (!obj) return;
    auto it = objects.find(obj);
    // A repeated report renews the entry and leaves originalAlpha alone; reading it again in
    // mid-fade would save the faded value as the goal.
    if (it != objects.end()) {
        it->second.fadeIn = true;
        it->second.fadeoutTimer = 0.0f;
        return;
    }
    TransObject entry;
    entry.object = obj;
    entry.originalAlpha = GetAlpha(obj);
    // Fade a material of this renderer's own, so objects sharing the material keep their alpha.
    if (auto* r = obj->GetComponent<platform::MeshRenderer>(); r && r->sharedMaterial()) {
        entry.original = r->sharedMaterial();
        r->set_sharedMaterial(std::make_shared<platform::Material>(*entry.original));
    }
    objects.emplace(obj, std::move(entry));
}

// Putting the old material back drops the faded copy along with its alpha. Without a saved
// material the alpha is written back instead, and a destroyed object is left alone.
void TransparencyManager::Restore(TransObject& entry) {
    GameObject* obj = entry.object.get();
    if (!obj) return;
    auto* r = obj->GetComponent<platform::MeshRenderer>();
    if (r && entry.original) r->set_sharedMaterial(entry.original);
    else SetAlpha(obj, entry.originalAlpha);
}

void TransparencyManager::Update() {
    float dt = platform::Time::deltaTime();
    for (auto it = objects.begin(); it != objects.end();) {
        TransObject& entry = it->second;
        GameObject* obj = entry.object.get();
        if (!obj) {
            it = objects.erase(it);
            continue;
        }
        entry.fadeoutTimer += dt;
        // With frames of 0.04 s and no new report the timer reads 0.04, 0.08, 0.12, so the third
        // frame passes 0.1 and turns the fade round.
        if (entry.fadeoutTimer > fadeoutTimerMax) entry.fadeIn = false;
        float current = GetAlpha(obj);
        float alpha;
        if (entry.fadeIn) {
            alpha = CameraFramework::Math::SmoothDamp(current, TransparencyMax, fadeVelocity, TransparencyFadeIn,
                                                      platform::Maths::Infinity, dt);
        } else {
            alpha = CameraFramework::Math::SmoothDamp(current, entry.originalAlpha, fadeVelocity, TransparencyFadeOut,
                                                      platform::Maths::Infinity, dt);
            if (std::fabs(alpha - entry.originalAlpha) < ArrivedTolerance) {
                Restore(entry);
                objects.erase(it);
                // The rest wait for the next frame, as they share one smoothing velocity.
                return;
            }
        }
        SetAlpha(obj, alpha);
        ++it;
    }
}

void TransparencyManager::OnApplicationQuit() {
    for (auto& [obj, entry] : objects) Restore(entry);
    objects.clear();
}
