#pragma once
// A traffic light cycles red, yellow, green and back on the game clock, so every light of the city
// stays in step and one that the sector streaming switches off and on resumes at the right phase;
// lights with opposite `RedFirst` show opposite ends of the cycle. Each signal shows its objects:
// the lamps and, for red, the blocker boxes in the lanes that traffic drivers stop for.
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace Game::Traffic {

enum class TrafficLightColor { None = -1, Red = 0, Yellow = 1, Green = 2 };
platform::TypeInfo& DescribeType(platform::TypeTag<TrafficLightColor>);

struct LightObjects {
    TrafficLightColor TrafficLight = TrafficLightColor::Red;
    // Seconds the signal shows; the first and last entries are halved at start (they show twice
    // in a row at the turn of the cycle).
    float ActiveTime = 0.0f;
    std::vector<platform::Ref<platform::GameObject>> Objects;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<LightObjects>);
};

class TrafficLight : public platform::GameBehaviour {
public:
    static constexpr const char* TrafficObstaclesLayerName = "TrafficPseudoObstacles";
    static inline bool IsDebug = false;

    bool RedFirst = false;
    // Entry i is the signal of value i: red, yellow, green.
    std::vector<LightObjects> LightAndObjects;

    void ActivateLight(TrafficLightColor trafficLightType);
    void SetLightObjectsStatus(TrafficLightColor type, bool activate, float& signalLength);
    void SetLightObjectsStatus(TrafficLightColor type, bool activate);
    TrafficLightColor CalculateCurrentColor(float phaseTime, bool evenCycle, float& signalLength, bool& localRedPhase) const;
    void NextSignal();
    int CalculateNextLightIndex() const;

    TrafficLightColor CurrentLight() const { return currentTrafficLight; }
    float CurrentSignalLength() const { return currentSignalLength; }
    float CycleTime() const { return cycleTime; }
    bool RedPhase() const { return redPhase; }

    static void Describe();

protected:
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    void Prepare();
    float lastSignalChangeTime = 0.0f;
    TrafficLightColor currentTrafficLight = TrafficLightColor::Red;
    float currentSignalLength = 0.0f;
    bool redPhase = true;
    float cycleTime = 0.0f;
    bool prepared_ = false;
};

}  // namespace Game::Traffic
