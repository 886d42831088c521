/*
 * Builds a chain of fourteen missions as a tree of template objects below the mission hub. A small
 * builder class makes one mission at a time: its constructor creates the mission's node, and each
 * task call adds a child node and links it behind the task before it, so the order of calls is the
 * order of play. Each mission after the first is parented to the one before it, which makes the
 * nesting itself the chain. Map marks come last, because they are handed out by walking the
 * finished tree.
 */
#include "tools/citygen/Missions.h"

#include <string>

#include "frontend/MarkForMiniMap.h"
#include "frontend/MiniMap.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/QwestMaker.h"
#include "platform/core/Serializer.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Texture.h"
#include "platform/scene/Transform.h"

namespace citygen {

using Game::GlobalComponent::Qwest::DriveToPointTaskNode;
using Game::GlobalComponent::Qwest::FactionRelationReward;
using Game::GlobalComponent::Qwest::LeaveACarAtPointTaskNode;
using Game::GlobalComponent::Qwest::QwestNode;
using Game::GlobalComponent::Qwest::ReachPointTaskNode;
using Game::GlobalComponent::Qwest::StealAVehicleTaskNode;
using Game::GlobalComponent::Qwest::TaskNode;
using Game::GlobalComponent::Qwest::TeleportPlayerToPositionTaskNode;
using Game::GlobalComponent::Qwest::UniversalReward;
using platform::GameObject;
using platform::Vector3;

namespace {

// Creates an empty template object under a parent. The position is set after the parenting, and
// callers pass city coordinates such as a street corner or a start point, not offsets from the
// parent. That matters because missions nest many levels deep.
GameObject* Node(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* go = GameObject::CreateTemplate(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_position(at);
    return go;
}

// Fills a reward in one expression, so a mission's whole payout can stand in its constructor call.
// With `gems` true the `money` figure goes out with RewardInGems set: Reward(10, 150, true) gives
// MoneyReward 10, ExperienceReward 150 and the flag.
UniversalReward Reward(int money, int experience, bool gems = false, std::vector<FactionRelationReward> relations = {}) {
    UniversalReward r;
    r.MoneyReward = money;
    r.ExperienceReward = experience;
    r.RewardInGems = gems;
    r.RelationRewards = std::move(relations);
    return r;
}

// A map mark the mission hub moves and shows: an icon on the mini-map and, while its object is off
// the map's view, an arrow at the map's edge pointing to it.
GameObject* MapMark(GameObject* parent, const std::string& name, const char* icon, float iconScale, const platform::Color& color) {
    GameObject* go = Node(parent, name, Vector3(0.0f, 0.0f, 0.0f));
    auto* mark = go->AddComponent<MarkForMiniMap>();
    mark->IconImage = platform::TextureAssets::LoadSprite(icon);
    mark->ArrowImage = platform::TextureAssets::LoadSprite("UI/HUD/arrow.png");
    mark->Color = color;
    mark->IconScale = iconScale;
    mark->ArrowScale = 16.0f;
    mark->SortLayer = 0.5f;
    // Marks start out hidden; whoever shows one has to activate its object.
    go->SetActive(false);
    return go;
}

// A dialog record as the mission data holds it: the title, then the lines as speaker and text.
std::string Talk(const std::string& title, std::vector<std::pair<std::string, std::string>> lines) {
    // The record is stored as JSON text, since the mission and task fields that take it are
    // strings. Replics keeps the order of `lines`, so the first pair given is the first line of
    // the dialog.
    Game::DialogSystem::Dialog d;
    d.DialogName = title;
    for (auto& [actor, text] : lines) d.Replics.push_back({actor, text});
    return platform::json::Serialize(d);
}

// A mission node under `parent` (the container, or the mission it follows), started at `start`.
class Mission {
public:
    // The builder only points at the node and its quest component and frees neither, so the
    // objects stay in the tree when the builder goes out of scope. A node holds two kinds of
    // children: its own tasks and, if one follows, the next mission.
    Mission(GameObject* parent, const std::string& name, const std::string& title, const Vector3& start, UniversalReward reward)
        : node_(Node(parent, name, start)) {
        quest_ = node_->AddComponent<QwestNode>();
        quest_->QwestTitle = title;
        quest_->Rewards = std::move(reward);
        quest_->AdditionalPointRadius = 1.0f;
        quest_->ShowQwestCompletePanel = true;
    }
    GameObject* object() const { return node_; }
    // A countdown of this many seconds from the start.
    void Timed(float seconds) { quest_->TimerValue = seconds; }
    // Both arguments are the serialized text that Talk returns, not plain sentences. Missions that
    // never call this, such as the later races, keep whatever QwestNode starts with.
    void Dialogs(std::string start, std::string end = {}) {
        quest_->StartDialog = std::move(start);
        quest_->EndDialog = std::move(end);
    }

    ReachPointTaskNode* Reach(const std::string& text, const Vector3& at, float radius = 1.0f) {
        // One counter numbers the tasks of every kind, so the names show the place in the mission:
        // "The transfer" gets "Reach 1", "Teleport 2" and "Reach 3". The same holds in the other
        // task methods.
        auto* t = Task<ReachPointTaskNode>("Reach " + std::to_string(++count_), text, at);
        t->AdditionalPointRadius = radius;
        return t;
    }
    // Getting into a vehicle: the task the vehicle tasks after it step back to.
    StealAVehicleTaskNode* Steal(const std::string& text, ::VehicleType type = ::VehicleType::Any) {
        // The vehicle can be anywhere, so the task's node is simply put at the mission's own start
        // point.
        auto* t = Task<StealAVehicleTaskNode>("Steal " + std::to_string(++count_), text, node_->transform()->position());
        t->VehicleType = type;
        t->MarksCount = 3;
        t->MarksType = "Car";
        // Kept for the Drive and Leave calls that follow. A second Steal in the same mission would
        // become the step-back target for the tasks after it.
        steal_ = t;
        return t;
    }
    DriveToPointTaskNode* Drive(const std::string& text, const Vector3& at, float radius = 5.0f) {
        auto* t = Task<DriveToPointTaskNode>("Drive " + std::to_string(++count_), text, at);
        t->PointRadius = radius;
        // Steal must have been called first in this mission; otherwise steal_ is still null and
        // the task has nothing to step back to.
        t->PrevTask = steal_;
        return t;
    }
    LeaveACarAtPointTaskNode* Leave(const std::string& text, const Vector3& at, float radius = 5.0f) {
        auto* t = Task<LeaveACarAtPointTaskNode>("Leave " + std::to_string(++count_), text, at);
        t->PointRadius = radius;
        t->LeaveRange = 10.0f;
        // Steps back to the Steal task itself, not to the Drive before it: losing the car means
        // getting a car again.
        t->PrevTask = steal_;
        return t;
    }
    // The node's position and m_TargetPositon are both set to the destination, so they agree.
    // `yaw` is the turn about the vertical axis in degrees.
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
        // Adds the task's object under the mission, fills in the text and appends it to the chain.
        // The first task of a mission has no predecessor to link from, and the newest one keeps
        // its NextTask unset until another call follows, which is what marks the end.
        GameObject* go = Node(node_, name, at);
        T* t = go->AddComponent<T>();
        t->TaskText = text;
        if (last_) last_->NextTask = t;
        last_ = t;
        return t;
    }
    GameObject* node_;
    QwestNode* quest_ = nullptr;
    // The newest task, whose NextTask the next call to Task fills in.
    TaskNode* last_ = nullptr;
    // The latest Steal task, or null while the mission has none.
    TaskNode* steal_ = nullptr;
    int count_ = 0;
};

}  // namespace

// Expects `layout.street` to be set, as it is called for indices 0 to 8. The container is created
// even when there are too few start points, and then stays empty.
void AuthorMissions(GameObject* hub, const MissionLayout& layout) {
    GameObject* container = GameObject::CreateTemplate("QwestContainer");
    container->transform()->SetParent(hub->transform(), false);
    // The container is already a child here, so a count of 1 means it is alone and already first.
    // Only with siblings does it need moving to the front.
    if (hub->transform()->childCount() > 1) container->transform()->SetAsFirstSibling();
    // Missions index the starts up to S[5], so fewer than six would read past the end.
    if (layout.starts.size() < 6) return;
    const auto& S = layout.starts;
    auto street = layout.street;
    const float walk = layout.sidewalk;

    // On foot up the avenue x = 0 from the first start point, across the street at the corner.
    Mission tasko(container, "Tasko", "Learn the streets", S[0], Reward(500, 100));
    tasko.Dialogs(Talk("Learn the streets", {{"TALVIA", "Welcome to the city. Before anything else, learn its streets."},
                                             {"TEO BRANNIK", "Follow the blue beacons. The arrow over your head points the way."}}),
                  Talk("Learn the streets", {{"TALVIA", "Not bad for a first walk. Keep your phone on: we will call."}}));
    tasko.Reach("Walk up the avenue", Vector3(S[0].x, S[0].y, S[0].z + 20.0f));
    // With the default sidewalk of 9 this lies 19 past the centre line of street 1, so the hero
    // has to get beyond the far sidewalk. The next point is 40 further on.
    tasko.Reach("Cross at the corner", Vector3(S[0].x, S[0].y, street(1) + walk + 10.0f));
    tasko.Reach("Go on up the avenue", Vector3(S[0].x, S[0].y, street(1) + walk + 50.0f));

    // A ride across town: walk to the pick-up point, get carried over, and find the contact.
    // Against the clock: the contact waits 40 s, and 10 s more once the hero is carried over.
    Mission transfer(tasko.object(), "Transfer", "The transfer", S[5], Reward(10, 150, true));
    transfer.Timed(40.0f);
    transfer.Dialogs(Talk("The transfer", {{"TEO BRANNIK", "A ride waits at the pick-up point. You have forty seconds."},
                                           {"--", "Run!"}}),
                     Talk("The transfer", {{"Corvath", "So you are the one they sent. We will talk again."}}));
    transfer.Reach("Go to the pick-up point", Vector3(S[5].x, S[5].y, S[5].z + 20.0f));
    // Puts the hero 20 short of start point 1, facing along +z. The contact stands 20 beyond that
    // same point, which leaves 40 to run straight ahead.
    transfer.Teleport("Hold on", Vector3(S[1].x, 0.3f, S[1].z - 20.0f), 0.0f);
    ReachPointTaskNode* contact = transfer.Reach("Meet the contact", Vector3(S[1].x, S[1].y, S[1].z + 20.0f), 1.5f);
    contact->AdditionalTimer = 10.0f;
    contact->DialogData = Talk("The transfer", {{"TALVIA", "You are across. Ten more seconds: the contact is just ahead."}});

    // Races: get a car, then drive through the checkpoints in the right-hand lane.
    const float lane = layout.lane;
    // Both helpers take the street to follow and a coordinate along it. With a lane of 3.5,
    // north(6, street(4)) is x = street(6) + 3.5 at the crossing with street 4, and `east` shifts
    // z by 3.5 the other way.
    auto north = [&](int streetIndex, float z) { return Vector3(street(streetIndex) + lane, 0.2f, z); };
    auto east = [&](int streetIndex, float x) { return Vector3(x, 0.2f, street(streetIndex) - lane); };
    Mission racing(transfer.object(), "Street racing", "Street racing", S[2], Reward(800, 200));
    racing.Timed(150.0f);
    racing.Dialogs(Talk("Street racing", {{"Corvath", "You think you can drive? Take any car and prove it."},
                                          {"Corvath", "Three checkpoints up the east side. The clock is running."}}));
    racing.Steal("Get a car");
    racing.Drive("Drive to the first checkpoint", north(6, street(4)));
    racing.Drive("On to the next one", north(6, street(5)));
    racing.Drive("Finish at the crossing", north(6, street(6)));

    Mission race2(racing.object(), "Race 2", "Race 2: across town", S[2], Reward(900, 220));
    race2.Steal("Get a car");
    race2.Drive("Head for the avenue", east(4, street(5)));
    race2.Drive("Keep going west", east(4, street(4)));
    race2.Drive("Finish at the park", east(4, street(2)));

    Mission race3(race2.object(), "Race 3", "Race 3: the east side", S[4], Reward(1000, 250));
    race3.Steal("Get a car");
    race3.Drive("Up the east road", north(8, street(7)));
    race3.Drive("Turn west", east(7, street(6)));
    race3.Drive("Finish at the crossing", east(7, street(4)));

    Mission race4(race3.object(), "Race 4", "Race 4: the long way", S[4], Reward(1100, 280));
    race4.Steal("Get a car");
    // This leg runs towards lower z, where the right-hand side is -x. So the lane is subtracted
    // here, while `north` adds it.
    race4.Drive("Down the east road", Vector3(street(8) - lane, 0.2f, street(4)));
    race4.Drive("Further down", Vector3(street(8) - lane, 0.2f, street(2)));
    race4.Drive("Finish by the quay", Vector3(street(8) - lane, 0.2f, street(0)));

    Mission race5(race4.object(), "Race 5", "Race 5: the final", S[1], Reward(1500, 400));
    race5.Steal("Get a car");
    // Again southbound, hence minus the lane, until the last checkpoint turns along street 0 to
    // the crossing with street 4.
    race5.Drive("South on the west side", Vector3(street(2) - lane, 0.2f, street(3)));
    race5.Drive("Through the middle", Vector3(street(2) - lane, 0.2f, street(1)));
    race5.Drive("Finish on the avenue", east(0, street(4)));

    // Jumping: on foot to the top of a metro entrance and of the hospital and police station (climb,
    // vault or fly).
    const Vector3 metro[2] = {Vector3(street(1) + 14.0f, 3.05f, street(1) + 14.0f), Vector3(street(7) + 14.0f, 3.05f, street(7) + 14.0f)};
    // A missing roof falls back to a metro entrance, so the jumping missions keep a reachable
    // target and the indexing stays in range. With one roof in the list, the hospital uses it and
    // the police station takes metro[1].
    const Vector3 hospital = layout.roofs.size() > 0 ? layout.roofs[0] : metro[0];
    const Vector3 police = layout.roofs.size() > 1 ? layout.roofs[1] : metro[1];
    Mission jumping(race5.object(), "Jumping", "Jumping", S[5], Reward(20, 150, true));
    jumping.Dialogs(Talk("Jumping", {{"TALVIA", "Streets are for the others. Let us see you on the rooftops."}}));
    // The radius is half the usual 1.0, as the entrance is a small target.
    jumping.Reach("Get on top of the metro entrance", metro[0], 0.5f);
    Mission jumping2(jumping.object(), "Jumping 2", "Jumping 2", S[1], Reward(20, 170, true));
    jumping2.Reach("Get on the hospital roof", hospital, 1.0f);
    Mission jumping3(jumping2.object(), "Jumping 3", "Jumping 3", S[2], Reward(25, 190, true));
    jumping3.Reach("Get on the police station roof", police, 1.0f);
    Mission jumping4(jumping3.object(), "Jumping 4", "Jumping 4", S[4], Reward(30, 210, true));
    jumping4.Reach("The north-east metro entrance", metro[1], 0.5f);

    // Car business: a car for the gang, delivered to its garage.
    Mission business(jumping4.object(), "Car business", "Car business", S[3],
                     Reward(1500, 300, false, {FactionRelationReward{Faction::Gang, 5.0f}, FactionRelationReward{Faction::Police, -2.0f}}));
    business.Dialogs(Talk("Car business", {{"Corvath", "The gang needs a car, and nobody asks where it comes from."},
                                           {"TEO BRANNIK", "The police will not like this. Your call."}}));
    business.Steal("Steal a car");
    business.Drive("Drive it south", Vector3(street(3) - lane, 0.2f, street(6)));
    business.Leave("Leave it at the garage", Vector3(street(3) - lane, 0.2f, street(5) + 30.0f));

    Mission steal1(business.object(), "Steal a car 1", "Steal a car", S[4],
                   Reward(1000, 300, false, {FactionRelationReward{Faction::Mafia, 3.0f}}));
    // Asks for a car in particular; the races and "Car business" leave the type at Any.
    steal1.Steal("Steal a car", ::VehicleType::Car);
    steal1.Drive("Bring it down the east road", Vector3(street(8) - lane, 0.2f, street(5)));
    steal1.Leave("Leave it at the crossing", Vector3(street(8) - lane, 0.2f, street(4) + 20.0f));

    Mission steal2(steal1.object(), "Steal a car 2", "Steal another car", S[5], Reward(2000, 500));
    steal2.Dialogs(Talk("Steal another car", {{"Corvath", "One more. After this we are even."}}),
                   Talk("Steal another car", {{"TALVIA", "That was the last job. The city starts over for you."}}));
    steal2.Steal("Steal a car", ::VehicleType::Car);
    // No Drive task in between: getting the car leads straight to leaving it, and this task steps
    // back to the Steal.
    steal2.Leave("Leave it by the avenue", Vector3(street(4) + lane, 0.2f, street(2) - 20.0f));

    // The map marks: a star in the start beacons' yellow for every offered mission, and the marked
    // mission's target in the blue of its point beacons.
    auto* manager = hub->GetComponent<Game::GlobalComponent::Qwest::GameEventManager>();
    // Without the manager the missions stay in place, only without map marks.
    if (!manager) return;
    // The marks get a node of their own beside the container, so they do not mix with the missions
    // and tasks in its tree.
    GameObject* marks = Node(hub, "MissionMapMarks", Vector3(0.0f, 0.0f, 0.0f));
    manager->MapMarksListTransform = marks->transform();
    // Since the missions are nested, one search from the container reaches them all, inactive ones
    // included. Each mark takes the name of its mission's object.
    for (QwestNode* quest : container->GetComponentsInChildren<QwestNode>(true))
        quest->MMMark = MapMark(marks, quest->gameObject()->name(), "UI/HUD/star.png", 24.0f, platform::Color(1.0f, 0.8f, 0.1f, 1.0f))->transform();
    // A single mark shared by all missions, held by the manager and not by a quest.
    manager->MMMark =
        MapMark(hub, "MissionTargetMapMark", "UI/Missions/target.png", 20.0f, platform::Color(0.3f, 0.85f, 1.0f, 1.0f))->transform();
}

}  // namespace citygen
