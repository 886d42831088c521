#pragma once
// The audio facility: clips, sources, the listener, the DSP clock and the system that mixes them
// (on the sound device when one is open, silently otherwise).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
