#pragma once
// The graphics quality level, draw distance and traffic density kept in the profile. Most of it is
// static and works in any scene; a QualityManager placed in a scene re-applies the stored level when
// that scene starts. The first-run performance test picks the initial level through ChangeQuality.
#include <cstdint>

#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::Quality {

enum class QualityLvls : int32_t { Low = 0, Mid = 1, High = 2, Ultra = 3 };
platform::TypeInfo& DescribeType(platform::TypeTag<QualityLvls>);

class QualityManager : public platform::GameBehaviour {
public:
    static constexpr int LowQualityLevelIndex = 6;
    static constexpr int MidQualityLevelIndex = 7;
    static constexpr int HighQualityLevelIndex = 8;
    static constexpr int UltraQualityLevelIndex = 9;
    static constexpr int LowQualityClipPlane = 200;
    static constexpr int MidQualityClipPlane = 250;
    static constexpr int HighQualityClipPlane = 450;
    static constexpr int UltraQualityClipPlane = 650;
    static constexpr int MinFarClipPlane = 100, MaxFarClipPlane = 650;
    static constexpr int MinCountVehicles = 3, MaxCountVehicles = 10;
    static constexpr int MinCountPedestrians = 3, MaxCountPedestrians = 10;

    // The manager last created; throws "QualityManager is not initialized" when there is none.
    static QualityManager& Instance();

    // Stored settings; reading a missing key stores and answers the default.
    static int QualityLevel();
    static int FarClipPlane();
    static int CountVehicles();
    static int CountPedestrians();
    // Store the limit clamped to its bounds.
    static void SetCountVehicles(int n);
    static void SetCountPedestrians(int n);
    static QualityLvls QualityLvl();

    static void ChangeQuality(QualityLvls lvl, bool setNow);
    // 7, 8 and 9 keep their level; any other level is Low.
    static void ChangeQuality(int level, bool setNow);
    // Stores the level, the draw distance and the traffic limits; `change` also applies them now.
    static void SetQuality(int level, int farClip, bool change);
    // Low quality stores 5 as its density.
    static void ChangeTrafficDensity(int qualityLevel);
    // Fog off at Low or when asked; it never turns fog on.
    static void ChangeFog(bool disable);
    // The camera's draw distance now, and stored.
    void ChangeCameraCliping(float farClip);

    static inline platform::Event<> updateQuality;

    void Awake() override;
    void Start() override;

private:
    static void Apply(int level, int farClip);
    static platform::Ref<QualityManager> instance;
};

}  // namespace Game::GlobalComponent::Quality
