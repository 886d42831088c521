#pragma once
// Experience into player levels; each level gives one upgrade point.
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class LevelManager : public platform::GameBehaviour {
public:
    static LevelManager* Instance() { return instance.get(); }

    int32_t ExpForFirstLevel = 1000;
    float PercenOfExpForNextLevel = 0.1f;
    int32_t ExpForNextLevel = 0;
    platform::Event<> OnLevelUpAction;

    void Awake() override;
    void AddExperience(int exp, bool useVIPmult);
    void LevelUp();
    // exp grown by the percentage lvl times, truncated at every step in single precision.
    int32_t CalculateExpForLvl(int lvl, int exp) const;

private:
    static platform::Ref<LevelManager> instance;
};

// Shows the level-up effect when the player levels up on foot.
class OnLevelUpEffectEnabler : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> Effect;

    void Awake() override;
    void OnDestroy() override;
    void OnLevelUp();

private:
    platform::Ref<LevelManager> subscribed;
};
