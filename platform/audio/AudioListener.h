#pragma once
// The ears of the scene: 3D sources are heard from the first running listener's object (from the
// world origin, facing +Z, when there is none). Its volume scales everything; its pause holds
// every source that does not ignore it.
#include "platform/scene/Component.h"

namespace platform {

class AudioListener : public Behaviour {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Behaviour(other) {}
    ~AudioListener() override;

    static float volume();
    static void set_volume(float v);
    static bool pause();
    static void set_pause(bool paused);

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    friend class AudioSystem;
    int slot_ = -1;
};

}  // namespace platform
