#include "npc/traffic/TrafficLight.h"

#include <cmath>

#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"

namespace Game::Traffic {

namespace {
size_t Index(TrafficLightColor c) { return static_cast<size_t>(static_cast<int>(c)); }
}  // namespace

platform::TypeInfo& DescribeType(platform::TypeTag<TrafficLightColor>) {
    using C = TrafficLightColor;
    return platform::TypeBuilder<C>("Game.Traffic.TrafficLightColor")
        .Value("None", C::None)
        .Value("Red", C::Red)
        .Value("Yellow", C::Yellow)
        .Value("Green", C::Green)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<LightObjects>) {
    return platform::TypeBuilder<LightObjects>("Game.Traffic.LightObjects")
        .Field("TrafficLight", &LightObjects::TrafficLight)
        .Field("ActiveTime", &LightObjects::ActiveTime)
        .Field("Objects", &LightObjects::Objects)
        .Info();
}

void TrafficLight::Awake() { Prepare(); }

// Once per light: the end entries halved, the cycle summed, every signal's objects hidden. Each
// object is shown once before it is hidden, so its colliders and renderers are built now, at load,
// and a signal change in play only switches them on and off.
void TrafficLight::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (!LightAndObjects.empty()) {
        LightAndObjects.front().ActiveTime *= 0.5f;
        LightAndObjects.back().ActiveTime *= 0.5f;
    }
    cycleTime = 0.0f;
    for (LightObjects& l : LightAndObjects) {
        cycleTime += l.ActiveTime;
        for (auto& o : l.Objects)
            if (o) {
                o->SetActive(false);
                o->SetActive(true);
                o->SetActive(false);
            }
    }
}

void TrafficLight::OnEnable() {
    Prepare();
    // A light without time to cycle through stays as it is.
    if (!(cycleTime > 0.0f)) return;
    float t = platform::Time::time();
    float phase = std::fmod(t, cycleTime);
    bool even = static_cast<long long>(std::floor(t / cycleTime)) % 2 == 0;
    float length = 0.0f;
    bool phaseUp = true;
    TrafficLightColor c = CalculateCurrentColor(phase, even, length, phaseUp);
    redPhase = phaseUp;
    ActivateLight(c);
    currentSignalLength = length;
}

void TrafficLight::FixedUpdate() {
    if (!(cycleTime > 0.0f)) return;
    if (platform::Time::time() >= lastSignalChangeTime + currentSignalLength) NextSignal();
}

void TrafficLight::ActivateLight(TrafficLightColor type) {
    if (currentTrafficLight != TrafficLightColor::None) SetLightObjectsStatus(currentTrafficLight, false);
    float length = 0.0f;
    SetLightObjectsStatus(type, true, length);
    currentSignalLength = length;
    currentTrafficLight = type;
    lastSignalChangeTime = platform::Time::time();
}

void TrafficLight::SetLightObjectsStatus(TrafficLightColor type, bool activate, float& signalLength) {
    for (LightObjects& l : LightAndObjects) {
        if (l.TrafficLight != type) continue;
        signalLength = l.ActiveTime;
        for (auto& o : l.Objects)
            if (o) o->SetActive(activate);
        return;
    }
    signalLength = 0.0f;
}

void TrafficLight::SetLightObjectsStatus(TrafficLightColor type, bool activate) {
    float ignored = 0.0f;
    SetLightObjectsStatus(type, activate, ignored);
}

TrafficLightColor TrafficLight::CalculateCurrentColor(float phaseTime, bool evenCycle, float& signalLength,
                                                      bool& localRedPhase) const {
    localRedPhase = RedFirst ? evenCycle : !evenCycle;
    signalLength = 0.0f;
    if (LightAndObjects.empty()) return TrafficLightColor::None;
    const int n = static_cast<int>(LightAndObjects.size());
    float a = 0.0f;
    for (int k = 0; k < n; ++k) {
        const LightObjects& l = LightAndObjects[static_cast<size_t>(localRedPhase ? k : n - 1 - k)];
        if (phaseTime < a + l.ActiveTime) {
            signalLength = l.ActiveTime - (phaseTime - a);
            return l.TrafficLight;
        }
        a += l.ActiveTime;
    }
    // Rounding can leave the phase at the very end: the walk's last signal, with no time left.
    const LightObjects& last = LightAndObjects[static_cast<size_t>(localRedPhase ? n - 1 : 0)];
    return last.TrafficLight;
}

int TrafficLight::CalculateNextLightIndex() const {
    return static_cast<int>(currentTrafficLight) + (redPhase ? 1 : -1);
}

void TrafficLight::NextSignal() {
    int next = CalculateNextLightIndex();
    if (next >= 0 && next < static_cast<int>(LightAndObjects.size())) {
        ActivateLight(LightAndObjects[static_cast<size_t>(next)].TrafficLight);
        return;
    }
    // The turn: the end signal shows a second half. Its full halved time, not what was left of it
    // when the light was enabled, so a light switched on mid-signal stays in step with the others.
    redPhase = !redPhase;
    lastSignalChangeTime = platform::Time::time();
    if (currentTrafficLight != TrafficLightColor::None && Index(currentTrafficLight) < LightAndObjects.size())
        currentSignalLength = LightAndObjects[Index(currentTrafficLight)].ActiveTime;
}

void TrafficLight::Describe() {
    platform::TypeBuilder<TrafficLight>("Game.Traffic.TrafficLight")
        .Base<platform::GameBehaviour>()
        .Field("RedFirst", &TrafficLight::RedFirst)
        .Field("LightAndObjects", &TrafficLight::LightAndObjects);
}

}  // namespace Game::Traffic
