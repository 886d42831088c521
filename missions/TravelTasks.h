#pragma once
// The tasks that make the player go somewhere: reach a point on foot, be teleported, and the
// vehicle kinds (steal one, drive it to a point, leave it at a point); and the two pooled trigger
// points that stand in the world for them.
#include <memory>

#include "missions/Qwest.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::Qwest {

// The point a reach-point task waits at: the player's sensor entering it reaches it.
class QwestPoint : public platform::GameBehaviour {
public:
    std::shared_ptr<BaseTask> Task;
    void OnTriggerEnter(platform::Collider* other) override;
};

class ReachPointTask : public BaseTask {
public:
    platform::Vector3 PointPosition;
    // The point's uniform scale is this + 1.
    float AdditionalPointRadius = 0.0f;

    void TaskStart() override;
    void Finished() override;
    void PointReachedEvent(const platform::Vector3& position, BaseTask* task) override;
    QwestPoint* Point() const { return point.get(); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<ReachPointTask>);

private:
    platform::Ref<QwestPoint> point;
};

class TeleportPlayerToPositionTask : public BaseTask {
public:
    platform::Vector3 targetPosition;
    platform::Quaternion targetRotarion;

    void TaskStart() override;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<TeleportPlayerToPositionTask>);
};

}  // namespace Game::GlobalComponent::Qwest
