#pragma once
// The parameter-set classes of the camera modes and the camera collision, each with its built-in
// default table; a parameter file named after the class overlays it.
#include <string>

#include "camera/Config.h"

#define HERO_CAMERA_CONFIG(Name)                               \
    class Name : public Config {                               \
    public:                                                    \
        void Awake() override { LoadDefault(); }               \
        void LoadDefault() override;                           \
        std::string ClassName() const override { return #Name; } \
    };

// The on-foot modes' sets. Their own frame step is the developer save key (their mode advances them).
class ThirdPersonConfig : public Config {
public:
    void Awake() override { LoadDefault(); }
    void LoadDefault() override;
    void Update() override { CheckSaveKey(); }
    void OnEnable() override { ShowLiveEditor(true); }
    void OnDisable() override { ShowLiveEditor(false); }
    std::string ClassName() const override { return "ThirdPersonConfig"; }
};

class CarConfig : public Config {
public:
    void Awake() override { LoadDefault(); }
    void LoadDefault() override;
    void Update() override { CheckSaveKey(); }
    void OnEnable() override { ShowLiveEditor(true); }
    void OnDisable() override { ShowLiveEditor(false); }
    std::string ClassName() const override { return "CarConfig"; }
};

HERO_CAMERA_CONFIG(ThirdPersonConfigBIG)
HERO_CAMERA_CONFIG(FlyConfig)
HERO_CAMERA_CONFIG(CollisionConfig)
HERO_CAMERA_CONFIG(DeadConfig)
HERO_CAMERA_CONFIG(DebugConfig)
HERO_CAMERA_CONFIG(EmptyConfig)
HERO_CAMERA_CONFIG(FPSConfig)
HERO_CAMERA_CONFIG(LookAtConfig)
HERO_CAMERA_CONFIG(OrbitConfig)
HERO_CAMERA_CONFIG(RPGConfig)
HERO_CAMERA_CONFIG(RTSConfig)

#undef HERO_CAMERA_CONFIG
