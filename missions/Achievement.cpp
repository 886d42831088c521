#include "missions/Achievement.h"

#include "foundation/BaseProfile.h"
#include "platform/core/Exception.h"
#include "platform/core/Serializer.h"

namespace Game::GlobalComponent::Qwest {

platform::TypeInfo& DescribeType(platform::TypeTag<Achievement::SaveLoadAchievmentStruct>) {
    using S = Achievement::SaveLoadAchievmentStruct;
    return platform::TypeBuilder<S>("Achievement+SaveLoadAchievmentStruct")
        .Struct()
        .Field("isDone", &S::isDone)
        .Field("achiveCounter", &S::achiveCounter)
        .Field("achiveTarget", &S::achiveTarget)
        .Info();
}

void Achievement::Init() { achiveParams = SaveLoadAchievmentStruct{}; }

void Achievement::SaveAchiev() { BaseProfile::StoreValue(achiveParams, achievementName); }

void Achievement::LoadAchiev() {
    if (!BaseProfile::HasKey(achievementName)) {
        SaveAchiev();
        return;
    }
    try {
        achiveParams = BaseProfile::GetValue<SaveLoadAchievmentStruct>(achievementName);
    } catch (const platform::Exception&) {
        Init();
        SaveAchiev();
    }
}

}  // namespace Game::GlobalComponent::Qwest
