#include "platform/render/ParticleSystem.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F f) {
    f(*this);
    if (!withChildren || !gameObject()) return;
    for (Transform* child : transform()->children())
        for (ParticleSystem* ps : child->gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Internal_Awake() {
    if (playOnAwake && gameObject() && !gameObject()->isTemplate()) {
        playing_ = true;
        ++playCount_;
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        ps.playing_ = true;
        ps.paused_ = false;
        ++ps.playCount_;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.paused_ = false;
        if (clear) ps.particleCount_ = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_) {
            ps.playing_ = false;
            ps.paused_ = true;
        }
    });
}

void ParticleSystem::Emit(int count) {
    if (count > 0) particleCount_ = std::min(maxParticles, particleCount_ + count);
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) { ps.particleCount_ = 0; });
}

}  // namespace platform
