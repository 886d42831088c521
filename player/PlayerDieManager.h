#pragma once
// The gameplay scene's death screen and respawn service. When the player dies the screen goes
// dark, the people, vehicles and ragdolls around the body are cleared, the player is brought back
// at the hospital, the police station or the nearest port and charged the fee, a message is typed
// on the dark screen and erased, the screen clears and, 2 s later, the mission hub hears how the
// player died. It also holds the table of death ragdolls by the last damage type.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/MenuPanelManager.h"
#include "missions/SuicideAchievment.h"
#include "platform/anim/Animator.h"
#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/DamageType.h"

class Player;

class PlayerDieManager : public platform::GameBehaviour {
public:
    struct UILinks {
        platform::Ref<::MenuPanelManager> MenuManager;
        platform::Ref<platform::Animator> DeadPanel;
        platform::Ref<platform::Image> BlackScreen;
        platform::Ref<platform::Text> DeadMessageText;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<UILinks>);
    };
    struct RagdolChanger {
        DamageType LastHitDamageType = DamageType::Instant;
        platform::Ref<platform::GameObject> ChangedRagdoll;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<RagdolChanger>);
    };
    // Which kind of place a respawn point stands for.
    enum class PointKind : int32_t { Hospital = 0, Police = 1, Port = 2 };
    friend platform::TypeInfo& DescribeType(platform::TypeTag<PointKind>);

    using PlayerDied = platform::Event<float>;
    using PlayerResurrect = platform::Event<float>;

    static constexpr float DeadEventDelay = 2.0f;
    static constexpr float ClearAroundRadius = 160.0f;

    // The registered manager, else the first one in the scene.
    static PlayerDieManager* Instance();
    // The current player body (through the player registry), or none.
    static ::Player* player();

    UILinks Links;
    float BlackScreenLevel = 0.0f;
    // Alpha added per frame while darkening; twice this is taken away per frame while clearing.
    float FadeSpeed = 0.1f;
    std::string DeadMessage;
    // Real seconds per typed character; half of it per erased one.
    float TextTypingDelay = 0.2f;
    float WaitingTime = 1.0f;
    bool LostWeaponAfterDead = true;
    int32_t HospitalRessurectCost = 500;
    platform::Ref<platform::GameObject> HospitalRessurectPoint;
    int32_t PoliceRessurectCost = 1000;
    platform::Ref<platform::GameObject> PoliceRessurectPoint;
    std::vector<platform::Ref<platform::GameObject>> Ports;
    // Set by the vehicle side when the player died at the wheel.
    bool dieInCar = false;
    std::vector<RagdolChanger> RagdolChangers;
    PlayerDied PlayerDiedEvent;
    PlayerResurrect PlayerResurrectEvent;
    bool deadEventTriggered = false;

    void Awake() override;
    void OnDestroy() override;

    void OnPlayerDie();
    // The death ragdoll for the damage type, or none (the shared player ragdoll is used then).
    platform::GameObject* GetSpecificRagdoll(DamageType lastDamageType);
    void RessurectPlayer();
    void ResetPanel();

    // A respawn point of the content: hospital and police replace their point, ports are added to
    // the list (once each, in the order they register).
    void RegisterRespawnPoint(PointKind kind, platform::GameObject* point);
    // The death cause the mission hub hears, from the wheel flag and the last damage type.
    static SuicideAchievment::DethType DeathCause(bool inCar, DamageType lastDamageType);
    // The port nearest to `position`: the first listed wins among equals; none when there is none.
    platform::GameObject* NearestPort(const platform::Vector3& position) const;

private:
    // The death message as it is typed and taken back, edited in storage that stays.
    std::string shownMessage_;
    platform::Routine DeathScreen();
    // Tells the mission hub how the player died.
    void TellDeath(SuicideAchievment::DethType cause);
    void SetBlackAlpha(float alpha);
    float BlackAlpha() const;

    platform::RoutineHandle deathScreen_;
    // The cause of the death the screen is for, taken when it came.
    SuicideAchievment::DethType screenCause_ = SuicideAchievment::DethType::None;
    // The screen has brought the player back; a death now is a new one.
    bool resurrectedOnScreen_ = false;
    // The panel the death screen covers, opened again when it clears.
    platform::Ref<platform::Animator> panelBeforeDeath_;

    static platform::Ref<PlayerDieManager> instance;
};

// A respawn place of the content (the generated city's hospital, police station and ports): it
// hands itself to the scene's death manager when the scene starts.
class PlayerRespawnPoint : public platform::GameBehaviour {
public:
    PlayerDieManager::PointKind Kind = PlayerDieManager::PointKind::Port;

    void Start() override;
};
