#pragma once
// The base of the achievements: components under the mission hub that hear the game events while
// they are not done and keep their progress under their own name in the profile.
#include <memory>
#include <string>
#include <vector>

#include "missions/IEvent.h"
#include "missions/UniversalReward.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/ui/Sprite.h"

namespace Game::GlobalComponent::Qwest {

class Achievement : public platform::GameBehaviour, public IEvent {
public:
    struct SaveLoadAchievmentStruct {
        bool isDone = false;
        int achiveCounter = 0;
        int achiveTarget = 0;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<SaveLoadAchievmentStruct>);
    };

    std::string achievementName = "NoNameAchievment";
    std::string achievementDiscription = "NoNameAchievment";
    std::shared_ptr<platform::Sprite> achievementPicture;
    SaveLoadAchievmentStruct achiveParams;
    UniversalReward Rewards;

    // Back to not done, no progress, no goal.
    virtual void Init();
    virtual void SaveAchiev();
    // The stored state, the current one when nothing is stored; a value that does not read is
    // replaced by a fresh one.
    virtual void LoadAchiev();
    // Done for good: saved, the banner and the completion panel shown, the reward paid.
    virtual void AchievComplite();

    // Purchases reach the tasks only.
    void BuyItemEvent(Game::Items::GameItem*) final {}

protected:
    // Adds one and completes at the target.
    void CountToTarget();
};

// 100 people killed by the player.
class KillAchievement : public Achievement {
public:
    static constexpr int ACHIEVTARGERT = 100;
    void Init() override;
    void NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) override;
};

// 10 purchases in the shop.
class GetStoreAchievement : public Achievement {
public:
    static constexpr int ACHIEVTARGERT = 10;
    void Init() override;
    void GetShopEvent() override;
};

// Completes on the death that finds ten counted already.
class DieAchievment : public Achievement {
public:
    static constexpr int ACHIEVTARGERT = 10;
    void Init() override;
    void PlayerDeadEvent(SuicideAchievment::DethType type) override;
};

// The level reached; completes on the level event after one of level 20 or more.
class GetLevellAchievement : public Achievement {
public:
    static constexpr int ACHIEVTARGERT = 20;
    void Init() override;
    void GetLevelEvent(int level) override;
};

// A tank drowned.
class DrownTankAchievement : public Achievement {
public:
    void VehicleDrawingEvent(DrivableVehicle* vehicle) override;
};

}  // namespace Game::GlobalComponent::Qwest
