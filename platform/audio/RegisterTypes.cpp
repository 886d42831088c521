// Audio components, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Serializer.h"

namespace platform {

void RegisterPlatformAudioTypes() { TypeBuilder<AudioListener>("Platform.AudioListener").Base<Behaviour>(); }

}  // namespace platform
