#pragma once
// The sun's cycle: the directional light circles a point, and by its angle the city goes through
// day, dusk, night and dawn (light colour and culling mask, sky light, stars and clouds, the light
// map set); every half cycle the windows' and lamps' emission switches on or off.
#include "foundation/LightMapsManager.h"
#include "foundation/MaterialModifier.h"
#include "platform/math/Color.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class DayNightManager : public platform::GameBehaviour {
public:
    enum class DayStatus { Day = 0, Night = 1 };
    friend platform::TypeInfo& DescribeType(platform::TypeTag<DayStatus>);

    // The scene's manager, looked up on first use (null when there is none).
    static DayNightManager* Instance();

    DayStatus m_Daystatus = DayStatus::Day;
    platform::Ref<platform::Light> DirLight;
    platform::Ref<platform::Transform> RefPoint;
    float t = 0.0f;            // this frame's angle step
    float SunAngle = 50.0f;    // degrees, 0 to 360
    float SunAngle1 = 50.0f;   // degrees; switches the emission every 180
    float Daycount = 0.0f;     // completed cycles
    float secondsInDay = 60.0f;
    platform::Ref<MaterialModifier> m_MaterialModifier;
    platform::Ref<LightMapsManager> m_LightMapsManager;
    platform::Ref<platform::ParticleSystem> clouds;
    platform::Ref<platform::ParticleSystem> Stars;
    platform::Color DayLightColor = platform::Color(1.0f, 0.96f, 0.88f, 1.0f);
    platform::Color NightLightColor = platform::Color(0.25f, 0.3f, 0.45f, 1.0f);
    platform::Color DawnDuskLightColor = platform::Color(1.0f, 0.7f, 0.45f, 1.0f);
    int DayLightMask = -1;
    int NightLightMask = -1;
    int DawnDuskLightMask = -1;
    // The light of the sky in each phase (the scene's ambient colour).
    platform::Color DayAmbientColor = platform::Color(0.55f, 0.58f, 0.64f, 1.0f);
    platform::Color NightAmbientColor = platform::Color(0.16f, 0.18f, 0.26f, 1.0f);
    platform::Color DawnDuskAmbientColor = platform::Color(0.45f, 0.4f, 0.42f, 1.0f);

    // Sets the light, sky light, stars, clouds and light maps for the current angle.
    void TimeOfDayCheck();

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    static platform::Ref<DayNightManager> instance;
    void ApplyEmission();
};
