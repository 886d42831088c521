/*
 * Advances two angles by the same step each frame and derives the look of the city from them.
 * SunAngle runs over the full circle and picks the phase in TimeOfDayCheck, while SunAngle1 runs
 * over half circles and flips m_Daystatus, which ApplyEmission passes on. Start applies both once,
 * so the scene looks right before the first Update.
 */
#include "foundation/DayNightManager.h"

#include "platform/render/RenderSettings.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"

using platform::ParticleSystem;

platform::Ref<DayNightManager> DayNightManager::instance;

DayNightManager* DayNightManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<DayNightManager>();
    return instance.get();
}

void DayNightManager::Awake() {
    // A second manager does not replace the registered one, and OnDestroy clears the link only for
    // the one that holds it.
    if (!instance) instance = this;
}

void DayNightManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

namespace {

void Play(ParticleSystem* ps) {
    // TimeOfDayCheck asks every frame, so only a real change of state reaches the particle system.
    if (ps && !ps->isPlaying()) ps->Play();
}
void ClearAndStop(ParticleSystem* ps) {
    if (ps && !ps->isStopped()) ps->Stop(true, true);
}

}  // namespace

void DayNightManager::Start() {
    // Fetched before the two calls below, which use them and skip whichever is missing.
    m_MaterialModifier = GetComponent<MaterialModifier>();
    m_LightMapsManager = GetComponent<LightMapsManager>();
    SunAngle = 50.0f;
    SunAngle1 = 50.0f;
    ApplyEmission();
    TimeOfDayCheck();
}

void DayNightManager::ApplyEmission() {
    if (m_MaterialModifier) m_MaterialModifier->Toggle(m_Daystatus == DayStatus::Night ? 1 : 0);
}

void DayNightManager::Update() {
    // With 60 seconds in a day this is 6 degrees per second; secondsInDay must be above zero.
    const float step = platform::Time::deltaTime() * 360.0f / secondsInDay;
    t = step;
    SunAngle += step;
    SunAngle1 += step;
    if (SunAngle >= 360.0f) {
        SunAngle = 0.0f;
        Daycount += 1.0f;
    }
    if (platform::Light* light = DirLight.get()) {
        platform::Transform* lt = light->transform();
        // Without a RefPoint the light turns about its own position, so its direction changes but
        // its place does not.
        const platform::Vector3 pivot = RefPoint ? RefPoint->position() : lt->position();
        lt->RotateAround(pivot, platform::Vector3::right(), step);
    }
    // Starting from 50, the first flip comes after 130 degrees, as SunAngle also passes 180; later
    // ones follow every half circle.
    if (SunAngle1 > 180.0f) {
        SunAngle1 = 0.0f;
        m_Daystatus = m_Daystatus == DayStatus::Day ? DayStatus::Night : DayStatus::Day;
        ApplyEmission();
    }
    TimeOfDayCheck();
}

void DayNightManager::TimeOfDayCheck() {
    platform::Light* light = DirLight.get();
    ParticleSystem* stars = Stars.get();
    ParticleSystem* cloudParticles = clouds.get();
    auto setLight = [light](const platform::Color& color, int mask) {
        if (!light) return;
        light->color = color;
        light->cullingMask = mask;
    };
    LightingModes mode;
    // An angle of 200 is night, 10 or 170 is dawn or dusk, and 90 is day.
    if (SunAngle < 1.0f || SunAngle > 180.0f) {
        setLight(NightLightColor, NightLightMask);
        platform::RenderSettings::ambientLight = NightAmbientColor;
        Play(stars);
        ClearAndStop(cloudParticles);
        mode = LightingModes::Night;
    } else if ((SunAngle > 1.0f && SunAngle < 25.0f) || (SunAngle > 157.0f && SunAngle < 180.0f)) {
        setLight(DawnDuskLightColor, DawnDuskLightMask);
        platform::RenderSettings::ambientLight = DawnDuskAmbientColor;
        Play(stars);
        ClearAndStop(cloudParticles);
        mode = LightingModes::DawnDusk;
    } else {
        ClearAndStop(stars);
        Play(cloudParticles);
        setLight(DayLightColor, DayLightMask);
        platform::RenderSettings::ambientLight = DayAmbientColor;
        mode = LightingModes::Day;
    }
    // The mode's number is the index into Infos, so the sets must stay in LightingModes order.
    if (m_LightMapsManager) m_LightMapsManager->Switch(static_cast<int>(mode));
}
