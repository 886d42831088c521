#include "tools/citygen/Missions.h"

#include <string>

#include "missions/QwestMaker.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/Transform.h"

namespace citygen {

using Game::GlobalComponent::Qwest::FactionRelationReward;
using Game::GlobalComponent::Qwest::QwestNode;
using Game::GlobalComponent::Qwest::ReachPointTaskNode;
using Game::GlobalComponent::Qwest::TaskNode;
using Game::GlobalComponent::Qwest::TeleportPlayerToPositionTaskNode;
using Game::GlobalComponent::Qwest::UniversalReward;
using platform::GameObject;
using platform::Vector3;

namespace {

GameObject* Node(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* go = GameObject::CreateTemplate(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_position(at);
    return go;
}

UniversalReward Reward(int money, int experience, bool gems = false, std::vector<FactionRelationReward> relations = {}) {
    UniversalReward r;
    r.MoneyReward = money;
    r.ExperienceReward = experience;
    r.RewardInGems = gems;
    r.RelationRewards = std::move(relations);
    return r;
}

// A mission node under `parent` (the container, or the mission it follows), started at `start`.
class Mission {
public:
    Mission(GameObject* parent, const std::string& name, const std::string& title, const Vector3& start, UniversalReward reward)
        : node_(Node(parent, name, start)) {
        QwestNode* q = node_->AddComponent<QwestNode>();
        q->QwestTitle = title;
        q->Rewards = std::move(reward);
        q->AdditionalPointRadius = 1.0f;
    }
    GameObject* object() const { return node_; }

    ReachPointTaskNode* Reach(const std::string& text, const Vector3& at, float radius = 1.0f) {
        auto* t = Task<ReachPointTaskNode>("Reach " + std::to_string(++count_), text, at);
        t->AdditionalPointRadius = radius;
        return t;
    }
    TeleportPlayerToPositionTaskNode* Teleport(const std::string& text, const Vector3& to, float yaw) {
        auto* t = Task<TeleportPlayerToPositionTaskNode>("Teleport " + std::to_string(++count_), text, to);
        t->m_TargetPositon = to;
        t->m_TargetRotation = platform::Quaternion::Euler(0.0f, yaw, 0.0f);
        return t;
    }

private:
    // Each task goes on to the one after it; the last one ends the mission.
    template <class T>
    T* Task(const std::string& name, const std::string& text, const Vector3& at) {
        GameObject* go = Node(node_, name, at);
        T* t = go->AddComponent<T>();
        t->TaskText = text;
        if (last_) last_->NextTask = t;
        last_ = t;
        return t;
    }
    GameObject* node_;
    TaskNode* last_ = nullptr;
    int count_ = 0;
};

}  // namespace

void AuthorMissions(GameObject* hub, const MissionLayout& layout) {
    GameObject* container = GameObject::CreateTemplate("QwestContainer");
    container->transform()->SetParent(hub->transform(), false);
    if (hub->transform()->childCount() > 1) container->transform()->SetAsFirstSibling();
    if (layout.starts.size() < 6) return;
    const auto& S = layout.starts;
    auto street = layout.street;
    const float walk = layout.sidewalk;

    // On foot up the avenue x = 0 from the first start point, across the street at the corner.
    Mission tasko(container, "Tasko", "Learn the streets", S[0], Reward(500, 100));
    tasko.Reach("Walk up the avenue", Vector3(S[0].x, S[0].y, S[0].z + 20.0f));
    tasko.Reach("Cross at the corner", Vector3(S[0].x, S[0].y, street(1) + walk + 10.0f));
    tasko.Reach("Go on up the avenue", Vector3(S[0].x, S[0].y, street(1) + walk + 50.0f));

    // A ride across town: walk to the pick-up point, get carried over, and find the contact.
    Mission transfer(tasko.object(), "Transfer", "The transfer", S[5], Reward(10, 150, true));
    transfer.Reach("Go to the pick-up point", Vector3(S[5].x, S[5].y, S[5].z + 20.0f));
    transfer.Teleport("Hold on", Vector3(S[1].x, 0.3f, S[1].z - 20.0f), 0.0f);
    transfer.Reach("Meet the contact", Vector3(S[1].x, S[1].y, S[1].z + 20.0f), 1.5f);
}

}  // namespace citygen
