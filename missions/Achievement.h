#pragma once
// The base of the achievements: components under the mission hub that hear the game events while
// they are not done and keep their progress under their own name in the profile.
#include <string>

#include "missions/IEvent.h"
#include "missions/UniversalReward.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"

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
    SaveLoadAchievmentStruct achiveParams;
    UniversalReward Rewards;

    // Back to not done, no progress, no goal.
    virtual void Init();
    virtual void SaveAchiev();
    // The stored state, the current one when nothing is stored; a value that does not read is
    // replaced by a fresh one.
    virtual void LoadAchiev();

    // Purchases reach the tasks only.
    void BuyItemEvent(Game::Items::GameItem*) final {}
};

}  // namespace Game::GlobalComponent::Qwest
