#pragma once
// Named types of the engine layer register through one function per folder, called once at start
// by the program (the game, each test program, each tool) before anything looks a type up by name.
// Explicit calls rather than static initialisers: a static library drops a file nothing refers to,
// and with it a type that is only ever created or found by name.
namespace platform {

void RegisterPlatformCoreTypes();     // platform/core/RegisterTypes.cpp
void RegisterPlatformSceneTypes();    // platform/scene/RegisterTypes.cpp
void RegisterPlatformRenderTypes();   // platform/render/RegisterTypes.cpp
void RegisterPlatformPhysicsTypes();  // platform/physics/RegisterTypes.cpp
void RegisterPlatformAnimTypes();     // platform/anim/RegisterTypes.cpp
void RegisterPlatformAudioTypes();    // platform/audio/RegisterTypes.cpp
void RegisterPlatformUiTypes();       // platform/ui/RegisterTypes.cpp
void RegisterPlatformNavTypes();      // platform/nav/RegisterTypes.cpp

// Every folder of the engine layer; safe to call more than once.
void RegisterPlatformTypes();

}  // namespace platform
