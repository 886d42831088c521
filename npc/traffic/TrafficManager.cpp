/*
 * Keeps the streets near the viewer populated with ordinary cars, police cars, robot cars and
 * pedestrians. Start reads the road and sidewalk graphs, files their points by grid sector and
 * works out pedestrian mixes; after that a throttled tick adds at most one car and one pedestrian
 * at a time. A spawn picks a point in an active sector, finds a free lane, takes objects from the
 * pool and hangs before-return hooks on them, which later undo the bookkeeping. The lane geometry
 * and route choice serve both the spawner and movers on the graph. Buckets hold bare pointers into
 * the graphs, so the graphs must outlive them.
 */
#include "npc/traffic/TrafficManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "camera/CameraManager.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "npc/FactionsManager.h"
#include "npc/traffic/TrafficDriver.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugLines.h"
#include "platform/scene/Time.h"
#include "npc/BaseNPC.h"
#include "npc/BaseStatusNPC.h"
#include "npc/SmartHumanoidController.h"
#include "player/PlayerManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "vehicles/Autopilot.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleStatus.h"
#include "npc/traffic/RoadTools.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLinks.h"

namespace Game::Traffic {

using platform::Vector3;

platform::Ref<TrafficManager> TrafficManager::instance_;

namespace {
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// Counts link slots, including slots whose link or target is unset; a null point counts as having
// none.
int LinkCount(const RoadPoint* p) { return p ? static_cast<int>(p->RoadLinks.size()) : 0; }
// The index must lie below LinkCount and the point must not be null. An unset slot or target gives
// null, which the callers test for.
RoadPoint* Target(const RoadPoint* p, int i) {
    const auto& l = p->RoadLinks[static_cast<size_t>(i)];
    return l ? l->Link.get() : nullptr;
}
}  // namespace

// A copy (a template made into a scene object) keeps the settings; the graphs are read at its start.
TrafficManager::TrafficManager(const TrafficManager& o)
    : GameBehaviour(o),
      CollisionDetectionLayes(o.CollisionDetectionLayes),
      TransformerAutopilotPrefab(o.TransformerAutopilotPrefab),
      m_CitizenSpawnVehicles(o.m_CitizenSpawnVehicles),
      m_CopsSpawnList(o.m_CopsSpawnList),
      TransformerVehiclesPrefab(o.TransformerVehiclesPrefab),
      VehicleDriversWeight(o.VehicleDriversWeight),
      MaxCountVehicles(o.MaxCountVehicles),
      MaxCountPedestrians(o.MaxCountPedestrians),
      CopsSpawnCooldown(o.CopsSpawnCooldown),
      CopsPerStar(o.CopsPerStar),
      TransformerSpawnCooldown(o.TransformerSpawnCooldown),
      useRoadPoints(o.useRoadPoints),
      roadPointList(o.roadPointList),
      usePedestrainPoints(o.usePedestrainPoints),
      pedestrainsPointList(o.pedestrainsPointList),
      SerializedMapForVehicle(o.SerializedMapForVehicle),
      SerializedMapForPedestrian(o.SerializedMapForPedestrian),
      AllowTraffic(o.AllowTraffic),
      AllowCivilians(o.AllowCivilians),
      RoadLineSize(o.RoadLineSize),
      SideWalkLineSize(o.SideWalkLineSize),
      OffsetFromCrossRoadPoint(o.OffsetFromCrossRoadPoint),
      CiviliansWeightPoints(o.CiviliansWeightPoints),
      DebugShowLines(o.DebugShowLines),
      myNodes(o.myNodes) {}

TrafficManager::~TrafficManager() {
    // The points read from text link to each other: drop the links so they are freed.
    ReleaseGraph(points);
    ReleaseGraph(sidewalkPoints);
}

// For callers that cannot go on without a manager; those that can use InstanceOrNull and test the
// result.
TrafficManager& TrafficManager::Instance() {
    if (TrafficManager* t = InstanceOrNull()) return *t;
    throw platform::Exception("TrafficManager is not initialized");
}

// Searches the scene while nothing is cached, so a caller that runs before Awake still finds the
// manager. As long as there is none, each call repeats the search.
TrafficManager* TrafficManager::InstanceOrNull() {
    if (!instance_) instance_ = platform::FindObjectOfType<TrafficManager>();
    return instance_.get();
}

void TrafficManager::Awake() {
    if (!instance_) instance_ = this;
}

// The order matters: InitDistribution looks up which sectors have sidewalks, so the graphs must be
// loaded before it.
void TrafficManager::Start() {
    // Room for a crowded street's worth, so spawning in play keeps its lists in place.
    spawnedNpcs.reserve(kSpawnedKept);
    spawnedVehicle.reserve(kSpawnedKept);
    PrepareForSpawning();
    LoadGraphs();
    slowUpdateProc_ = std::make_unique<SlowUpdateProc>([this] { SlowUpdate(); }, 0.5f);
    InitDistribution();
    // SlowUpdate overwrites TransformerSpawnCooldown with 1 while the player is in a fast-spawn
    // area, so the configured value is saved here to be put back afterwards.
    deffTransformerSpawnTime = TransformerSpawnCooldown;
    // The city's start begins a cool-down, as a respawn does: the game clock runs on from the menu
    // and earlier plays, and against a start at zero a second game would open with a burst of robots.
    lastTransformerSpawnTime = platform::Time::time();
}

void TrafficManager::PrepareForSpawning() {
    // What it spawns is parented under the manager; each car gets its driver and its seated driver
    // under it, so its pool makes every copy with room for both.
    transform()->ReserveChildren(static_cast<size_t>(transform()->childCount()) + 2 * kSpawnedKept);
    // Spawning itself needs the pool manager, so without one there are no copies to prepare.
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!pools) return;
    auto prepare = [pools](const DrivableVehicle* car) {
        if (!car) return;
        pools->PrepareCopies(car->gameObject(), PoolEventProcessor::PoolEvent([](platform::GameObject* copy) {
            copy->transform()->ReserveChildren(static_cast<size_t>(copy->transform()->childCount()) + kRidersKept);
        }));
    };
    for (const auto& car : m_CitizenSpawnVehicles.m_VehicleList.Items()) prepare(car.get());
    for (const SpawnVehicleList& list : m_CopsSpawnList.m_Details)
        for (const auto& car : list.m_VehicleList.Items()) prepare(car.get());
    for (const auto& car : TransformerVehiclesPrefab) prepare(car.get());
}

// awaked_ is set at the end of LoadGraphs, so no tick runs against half-filled buckets.
void TrafficManager::FixedUpdate() {
    if (awaked_ && slowUpdateProc_) slowUpdateProc_->ProceedOnFixedUpdate();
}

void TrafficManager::Update() {
    if (DebugShowLines && awaked_) DrawLanes();
}

// Uses the same lane functions as the spawner, so the lines show exactly where cars and
// pedestrians are placed and which way each lane runs.
void TrafficManager::DrawLanes() {
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (!sectors) return;
    debugSectors_.clear();
    sectors->GetAllActiveSectorsNonAlloc(debugSectors_);
    const platform::Color road(1.0f, 0.85f, 0.1f, 1.0f), walk(0.2f, 0.9f, 1.0f, 1.0f);
    auto draw = [&](const std::map<int, std::vector<RoadPoint*>>& buckets, bool vehicles) {
        for (size_t i = 0; i < debugSectors_.size(); ++i) {
            const int sector = debugSectors_[i];
            // The grid lists the viewer's sector twice.
            if (std::find(debugSectors_.begin(), debugSectors_.begin() + static_cast<std::ptrdiff_t>(i), sector) !=
                debugSectors_.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            auto it = buckets.find(sector);
            if (it == buckets.end()) continue;
            for (const RoadPoint* from : it->second)
                for (const auto& link : from->RoadLinks) {
                    const RoadPoint* to = link ? link->Link.get() : nullptr;
                    if (!to) continue;
                    // Lanes are numbered from 1, and a point with a LineCount of 0 still has one
                    // lane, as in the spawn functions.
                    for (int line = 1; line <= std::max(1, from->LineCount); ++line) {
                        Vector3 start, end;
                        if (vehicles)
                            CalcTargetPoint(from, to, line, start, end);
                        else
                            CalcTargetSidewalkPoint(from, to, line, start, end);
                        platform::DebugLines::Add(start, end, vehicles ? road : walk);
                    }
                }
        }
    };
    draw(sectorToRoadPoints, true);
    draw(sectorToSidewalkPoints, false);
}

void TrafficManager::SlowUpdate() {
    // FreePedestrianSlot lowers the count without a check, so it may stand below zero here;
    // unclamped, that would let in more pedestrians than the maximum.
    int p = std::max(0, currentPedestrianCount);
    currentPedestrianCount = p;
    // A full street would keep police out, so when police are due one ordinary car is sent back
    // first. Its before-return hook lowers currentVehicleCount, and the test below then finds the
    // slot in the same tick. A maximum of 0 means no cars at all, so nothing is evicted for police
    // then.
    if (MaxCountVehicles > 0 && MaxCountVehicles - currentVehicleCount <= 0 && CheckCopsSpawn()) MakeRoomForPolice();
    // The count rises only by the number of spawns that succeeded. The hook that lowers it is
    // attached in SpawnVehicleAtPoint after the last failure exit, so a failed attempt leaves the
    // count untouched.
    if (MaxCountVehicles - currentVehicleCount > 0)
        currentVehicleCount += SpawnTraffic(1, sectorToRoadPoints, [this](RoadPoint* at) { return SpawnVehicleAtPoint(at); });
    if (MaxCountPedestrians - p > 0)
        currentPedestrianCount = p + SpawnTraffic(1, sectorToSidewalkPoints, [this](RoadPoint* at) { return SpawnPedestrtianAtPoint(at); });
    TransformerSpawnCooldown = FastSpawnArea::PlayerInArea() ? 1.0f : deffTransformerSpawnTime;
}

void TrafficManager::OnDestroy() {
    // A second manager going away must not clear the reference to the one in use.
    if (instance_.get() == this) instance_ = nullptr;
}

// Files each point under the sector of its position and in the flat list used by full searches.
// Only bare pointers are stored, so the graph passed in keeps ownership and has to stay alive.
// Null entries are skipped.
void TrafficManager::AddPoints(const RoadGraph& graph, std::map<int, std::vector<RoadPoint*>>& sectorToPoint,
                               std::vector<RoadPoint*>& listPoints) {
    SectorManager* sectors = SectorManager::InstanceOrNull();
    for (const auto& p : graph) {
        if (!p) continue;
        listPoints.push_back(p.get());
        ++count;
        // Without a grid every point is outside it: the sector that never becomes active.
        int sector = sectors ? sectors->GetSector(p->Point) : -1;
        sectorToPoint[sector].push_back(p.get());
    }
}

// Gives an empty graph when the asset is missing, empty or unreadable, so loading goes on without
// points. Only the unreadable case is logged as an error.
RoadGraph TrafficManager::ReadGraph(const std::string& asset) {
    RoadGraph graph;
    std::optional<std::string> text = platform::Resources::LoadText(asset);
    if (!text || text->empty()) return graph;
    std::vector<std::string> messages;
    try {
        graph = platform::json::DeserializeAs<RoadGraph>(*text, &messages);
    } catch (const std::exception& e) {
        platform::Debug::LogError("The road graph \"" + asset + "\" does not read as a point array: " + e.what());
        return {};
    }
    // Messages collected by a read that still succeeded are condensed into one warning: the first
    // in full, the others as a number. Five messages show the first and "(and 4 more)".
    if (!messages.empty())
        platform::Debug::LogWarning("The road graph \"" + asset + "\": " + messages.front() +
                                    (messages.size() > 1 ? " (and " + std::to_string(messages.size() - 1) + " more)" : ""));
    return graph;
}

// A point list set on the manager takes precedence over the text asset. Points read from text are
// kept in `owned`, because the buckets only point at them; the links of an earlier graph are
// dropped first, since points that link to each other would keep themselves alive.
void TrafficManager::LoadGraph(bool useList, const RoadGraph& list, const std::string& asset, bool allowed, RoadGraph& owned,
                               std::map<int, std::vector<RoadPoint*>>& buckets, std::vector<RoadPoint*>& all,
                               const char* missing) {
    if (useList) {
        AddPoints(list, buckets, all);
    } else if (!asset.empty() && allowed) {
        ReleaseGraph(owned);
        owned = ReadGraph(asset);
        AddPoints(owned, buckets, all);
    } else {
        platform::Debug::LogError(missing);
    }
}

void TrafficManager::LoadGraphs() {
    LoadGraph(useRoadPoints, roadPointList, SerializedMapForVehicle, AllowTraffic, points, sectorToRoadPoints, listRoadPoints,
              "Missing SerializedMapForVehicle");
    LoadGraph(usePedestrainPoints, pedestrainsPointList, SerializedMapForPedestrian, AllowCivilians, sidewalkPoints,
              sectorToSidewalkPoints, listPointsSidewalk, "Missing SerializedMapForPedestrian");
    awaked_ = true;
}

// ---- spawning ----

void TrafficManager::ChangeTrafficDensity(float value) {
    // The fraction is cut off, so 12.9 allows 12 of each kind. Lowering the maximum takes nothing
    // off the street here; the tick just stops adding until enough have gone back to the pool.
    MaxCountVehicles = static_cast<int>(value);
    MaxCountPedestrians = static_cast<int>(value);
}

// For a pedestrian made outside the regular spawn. The slot is counted even when npc is null. The
// hook only drops the list entry; the slot itself has to be given back through FreePedestrianSlot,
// unlike a pedestrian from SpawnPedestrtianAtPoint, whose hook does both.
void TrafficManager::TakePedestrianSlot(BaseNPC* npc) {
    ++currentPedestrianCount;
    if (!npc) return;
    spawnedNpcs.emplace_back(npc);
    if (PoolManager* pools = PoolManager::InstanceOrNull())
        pools->AddBeforeReturnEvent(npc->gameObject(), [this, npc](platform::GameObject*) { ForgetNpc(npc); });
}

void TrafficManager::ForgetNpc(const BaseNPC* npc) {
    // Entries whose object is gone are swept out as well. The pointer is only compared, so the NPC
    // behind it need not be alive.
    std::erase_if(spawnedNpcs, [npc](const platform::Ref<BaseNPC>& n) { return !n || n.get() == npc; });
}

void TrafficManager::FreePedestrianSlot() { --currentPedestrianCount; }
void TrafficManager::TakeCopVehicleSlot() { ++currentCopsVehicleCount; }
void TrafficManager::FreeCopVehicleSlot() { --currentCopsVehicleCount; }
void TrafficManager::TakeTransformerVehicleSlot() { ++currentTransformersCount; }
void TrafficManager::FreeTransformerVehicleSlot() { --currentTransformersCount; }
void TrafficManager::ResetTransformersSpawnTime() { lastTransformerSpawnTime = platform::Time::time(); }
// The same choice as at the end of SlowUpdate, for a caller that wants it applied without waiting
// for the next tick.
void TrafficManager::UpdateTransformerSpawnRate() {
    TransformerSpawnCooldown = FastSpawnArea::PlayerInArea() ? 1.0f : deffTransformerSpawnTime;
}

void TrafficManager::CalmDownCops() {
    // The size is read again at each step and no iterator is held, so a change to the list while a
    // controller is being switched does not break the loop. Only police NPCs fall back to their
    // quiet controller.
    for (size_t i = 0; i < spawnedNpcs.size(); ++i) {
        BaseNPC* npc = spawnedNpcs[i].get();
        if (npc && npc->StatusNpc && npc->StatusNpc->Faction == ::Faction::Police) npc->ChangeController(npc->QuietControllerType);
    }
    // Returning a car edits the list through its hook: walk a copy.
    std::vector<platform::Ref<DrivableVehicle>> cars = spawnedVehicle;
    PoolManager* pools = PoolManager::InstanceOrNull();
    // An Autopilot somewhere under the car marks it as a chase car; ordinary traffic, driven by a
    // TrafficDriver, stays on the road.
    for (const auto& car : cars)
        if (car && pools && car->GetComponentInChildren<Game::Vehicle::Autopilot>()) pools->ReturnToPool(car->gameObject());
}

// Returning the car is enough: its before-return hooks remove it from the list, lower the count
// and send the driver and the seated dummy back too.
void TrafficManager::TrafficVehicleOutOfRange(DrivableVehicle* vehicle, TrafficDriver*) {
    if (!vehicle) return;
    if (PoolManager* pools = PoolManager::InstanceOrNull()) pools->ReturnToPool(vehicle->gameObject());
}

// Sends back the farthest ordinary car that is out of the camera's view, so the player does not
// see it vanish. Returns false when no car qualifies, and the street then stays full until a later
// tick.
bool TrafficManager::MakeRoomForPolice() {
    SectorManager* sectors = SectorManager::InstanceOrNull();
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!sectors || !pools) return false;
    const Vector3 centre = sectors->DynamicWorldCenter();
    const CameraManager* cameras = CameraManager::Instance();
    DrivableVehicle* farthest = nullptr;
    // Starting at SpawnRingMin makes the search ignore cars closer than that, even when the camera
    // looks away from them. After that it holds the best distance so far.
    float farthestDistance = SpawnRingMin;
    for (const auto& v : spawnedVehicle) {
        // Only a car its traffic driver still drives: not the player's, not a police or robot car.
        if (!v || v->controller || !v->gameObject()->activeInHierarchy()) continue;
        TrafficDriver* driver = v->GetComponentInChildren<TrafficDriver>();
        if (!driver || !driver->IsControlled) continue;
        const Vector3 at = v->transform()->position();
        const float d = Vector3::Distance(at, centre);
        if (d < farthestDistance || (cameras && cameras->IsInCameraFrustrum(at))) continue;
        farthest = v.get();
        farthestDistance = d;
    }
    if (!farthest) return false;
    pools->ReturnToPool(farthest->gameObject());
    return true;
}

// Besides answering, this refreshes maxCopsVehicle and currStarsCount, even when the answer is
// false. SpawnVehicleAtPoint relies on both: the stars choose the police list and the maximum
// decides when the cool-down starts. Without a factions manager the relation counts as 0, so no
// police come.
bool TrafficManager::CheckCopsSpawn() {
    Game::Factions::FactionsManager* factions = Game::Factions::FactionsManager::InstanceOrNull();
    float v = factions ? factions->GetPlayerRelationsValue(::Faction::Police) : 0.0f;
    // Half the relation's size, cut to a whole number: a relation of -5 gives 2.5, so 2 stars, and
    // with CopsPerStar at 3 up to 6 police cars.
    int stars = static_cast<int>(std::fabs(v) * 0.5f);
    maxCopsVehicle = CopsPerStar * stars;
    currStarsCount = stars;
    // At -2 the first star is reached; anything above, friendly relations included, brings no
    // police whatever the star count says.
    if (v > -2.0f) return false;
    if (platform::Time::time() - lastCopsSpawnTime < CopsSpawnCooldown) return false;
    if (currentCopsVehicleCount >= maxCopsVehicle) return false;
    return currentTransformersCount < TransformersMaxCount;
}

// Walks the active sectors from a random start and, inside each, the points from another random
// start, so spawns spread out instead of favouring the first entries. It stops at the requested
// number and returns how many spawned, which may be 0 if each point tried is out of range or
// refused.
int TrafficManager::SpawnTraffic(int countToSpawn, std::map<int, std::vector<RoadPoint*>>& sectorToPoints,
                                 const SpawnAtPoint& spawnAtPoint) {
    if (countToSpawn <= 0) return 0;
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (!sectors) return 0;
    currentActiveSectors.clear();
    sectors->GetAllActiveSectorsNonAlloc(currentActiveSectors);
    if (currentActiveSectors.empty()) return 0;
    Vector3 centre = sectors->DynamicWorldCenter();
    int sum = 0;
    const int n = static_cast<int>(currentActiveSectors.size());
    int first = platform::Random::Range(0, n);
    for (int i = 0; i < n && sum < countToSpawn; ++i) {
        const int at = (first + i) % n;
        const int sector = currentActiveSectors[static_cast<size_t>(at)];
        // The grid lists the viewer's sector once more at the end: each sector is visited once.
        bool seen = false;
        // Compares positions in the list, not the order of visiting, so the random start does not
        // matter. With sectors 7, 8, 9, 7 the entry at position 3 is skipped because position 0
        // holds 7 too; starting at 3 skips it first and reaches position 0 next.
        for (int j = 0; j < n && !seen; ++j) seen = j != at && currentActiveSectors[static_cast<size_t>(j)] == sector && j < at;
        if (seen) continue;
        auto it = sectorToPoints.find(sector);
        if (it == sectorToPoints.end() || it->second.empty()) continue;
        const std::vector<RoadPoint*>& list = it->second;
        const int m = static_cast<int>(list.size());
        int start = platform::Random::Range(0, m);
        for (int k = 0; k < m && sum < countToSpawn; ++k) {
            RoadPoint* p = list[static_cast<size_t>((start + k) % m)];
            float d = Vector3::Distance(p->Point, centre);
            // The distance is tested first, so the costlier spawn attempt with its physics checks
            // runs only for points inside the ring: far enough not to appear beside the viewer,
            // near enough to matter. Both bounds are exclusive.
            if (d > SpawnRingMin && d < SpawnRingMax && spawnAtPoint(p)) ++sum;
        }
    }
    return sum;
}

// Puts one car with its driver on a free lane at this point. The choice of kind and the lane check
// come before anything is taken from the pool; after that, a failure hands back what was taken.
// Returns true only for a complete car, because the caller adds the result to currentVehicleCount.
bool TrafficManager::SpawnVehicleAtPoint(RoadPoint* point) {
    if (!point || point->RoadLinks.empty()) return false;
    RoadPoint* to = BestDestinationPoint(point);
    if (!to) return false;
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!pools) return false;
    // Now and then a burst of robot cars that chase the player; police cars with a chase autopilot
    // while the player is wanted; else ordinary traffic.
    const float now = platform::Time::time();
    // In a fast-spawn area robots are due at any time. Elsewhere the cool-down must have passed,
    // and a configured cool-down under one second turns these timed bursts off.
    const bool transformerTime = FastSpawnArea::PlayerInArea() ||
                                 (deffTransformerSpawnTime >= 1.0f && now - lastTransformerSpawnTime > TransformerSpawnCooldown);
    const bool police = CheckCopsSpawn();
    bool transformerKind = false;
    DrivableVehicle* prefab = nullptr;
    platform::GameObject* driverPrefab = nullptr;
    // With at most 2 robots out before the spawn, this branch brings the number to 3 at most. If
    // the robot list or the robots' driver is not set, the choice falls through to police or
    // citizens.
    if (transformerTime && currentTransformersCount <= 2 && !TransformerVehiclesPrefab.empty() && TransformerAutopilotPrefab) {
        prefab = TransformerVehiclesPrefab[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(TransformerVehiclesPrefab.size())))].get();
        driverPrefab = TransformerAutopilotPrefab.get();
        transformerKind = true;
    } else {
        const SpawnVehicleList* list = police ? m_CopsSpawnList.GetListByStar(currStarsCount) : &m_CitizenSpawnVehicles;
        if (!list) return false;
        prefab = list->m_VehicleList.GetRandomVehicle();
        driverPrefab = list->m_AutoPilotPrefab.get();
    }
    if (!prefab || !driverPrefab) return false;
    // The driver prefab's components, not the list it came from, decide how the car is run: an
    // Autopilot chases, a TrafficDriver follows the lanes. A prefab with neither is refused before
    // the pool is touched.
    const bool chase = driverPrefab->GetComponent<Game::Vehicle::Autopilot>() != nullptr;
    if (!chase && !driverPrefab->GetComponent<TrafficDriver>()) return false;
    // A police list may name the robots' driver too: its cars are robots then.
    const bool robotDriver = driverPrefab->GetComponent<Game::Vehicle::TransformerAutopilot>() != nullptr;
    float radius = prefab->VehicleSpecificPrefab ? prefab->VehicleSpecificPrefab->MaxLength : 3.0f;
    const int lanes = std::max(1, point->LineCount);
    int first = platform::Random::Range(1, lanes + 1);
    int line = 0;
    Vector3 start, end;
    for (int i = 0; i < lanes; ++i) {
        // Tries each lane once, beginning at a random one and wrapping round. With 3 lanes and
        // first = 3 the order is 3, 1, 2. On success start and end keep the geometry of the chosen
        // lane, which is used below for the position and the heading.
        int k = (first - 1 + i) % lanes + 1;
        CalcTargetPoint(point, to, k, start, end);
        if (!platform::Physics::CheckSphere(start, radius, CollisionDetectionLayes)) {
            line = k;
            break;
        }
    }
    if (line == 0) return false;
    // The car is taken unrotated at the lane's start and turned only after its riders are parented
    // to it, so they turn along with it.
    platform::GameObject* carObject = pools->GetFromPool(prefab->gameObject(), start, platform::Quaternion::identity());
    DrivableVehicle* vehicle = carObject ? carObject->GetComponent<DrivableVehicle>() : nullptr;
    if (!vehicle) {
        if (carObject) pools->ReturnToPool(carObject);
        return false;
    }
    carObject->transform()->SetParent(transform(), true);
    spawnedVehicle.emplace_back(vehicle);
    platform::Transform* seat = vehicle->VehiclePoints.TrafficDriverPosition.get();
    if (!seat) seat = carObject->transform();
    platform::GameObject* driverObject = pools->GetFromPool(driverPrefab, seat->position(), seat->rotation());
    TrafficDriver* driver = driverObject && !chase ? driverObject->GetComponent<TrafficDriver>() : nullptr;
    Game::Vehicle::Autopilot* pilot = driverObject && chase ? driverObject->GetComponent<Game::Vehicle::Autopilot>() : nullptr;
    // No hook of this spawn is attached yet, so the list entry made above has to be erased by
    // hand. currentVehicleCount is left alone, as this car was not counted.
    if (!driver && !pilot) {
        if (driverObject) pools->ReturnToPool(driverObject);
        std::erase_if(spawnedVehicle, [vehicle](const platform::Ref<DrivableVehicle>& v) { return !v || v.get() == vehicle; });
        pools->ReturnToPool(carObject);
        return false;
    }
    if (pilot && robotDriver) {
        // The robot's health is the car's: the car starts with the robot's full health.
        if (auto* disguise = carObject->GetComponent<CarTransformer>())
            if (auto* robot = disguise->NPCRobotPrefab ? disguise->NPCRobotPrefab->GetComponent<HumanoidStatusNPC>() : nullptr)
                if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus()) status->Health.Setup(robot->Health.Max, robot->Health.Max);
        // Raised here and lowered in the hook on the driver object, so the robot slot lasts as
        // long as the driver is out of the pool.
        ++currentTransformersCount;
        platform::Ref<Game::Vehicle::Autopilot> pilotRef(pilot);
        pools->AddBeforeReturnEvent(driverObject, [this, pilotRef](platform::GameObject*) {
            --currentTransformersCount;
            if (!pilotRef) return;
            // The robot that left may outlive this driver: stop watching it.
            if (pilotRef->DriverExit) pilotRef->ChangeDropedCopKillEvent();
            pilotRef->DeInit();
        });
    } else if (pilot) {
        // Counted before InitChase below, so the comparison with maxCopsVehicle there already
        // includes this car.
        ++currentCopsVehicleCount;
        platform::Ref<Game::Vehicle::Autopilot> pilotRef(pilot);
        pools->AddBeforeReturnEvent(driverObject, [this, pilotRef](platform::GameObject*) {
            if (!pilotRef) return;
            // Each police car gives its slot back once: here when nobody left, when the crew
            // member goes back to the pool when it left alive, at the drop when it died.
            if (!pilotRef->DriverWasKilled) {
                if (pilotRef->DriverExit)
                    pilotRef->ChangeDropedCopKillEvent();
                else
                    FreeCopVehicleSlot();
            }
            pilotRef->DeInit();
        });
    } else {
        platform::Ref<TrafficDriver> driverRef(driver);
        pools->AddBeforeReturnEvent(driverObject, [driverRef](platform::GameObject*) {
            if (driverRef) driverRef->DeInit();
        });
    }
    platform::Ref<DrivableVehicle> vehicleRef(vehicle);
    // The balance to the count SlowUpdate adds after a successful spawn. This hook is on the car
    // and applies to all three kinds, on top of the robot or police count kept on the driver.
    pools->AddBeforeReturnEvent(carObject, [this, vehicleRef](platform::GameObject*) {
        std::erase_if(spawnedVehicle, [&](const platform::Ref<DrivableVehicle>& v) { return !v || v.get() == vehicleRef.get(); });
        --currentVehicleCount;
    });
    driverObject->transform()->SetParent(carObject->transform(), true);
    // A robot car is its own driver, so no dummy is put in its seat.
    if (!robotDriver) SeatDummyDriver(vehicle, prefab);
    platform::Ref<platform::GameObject> driverObjectRef(driverObject);
    // A car with no CurrentDriver loses its faction here, so the next use of the pooled copy does
    // not inherit it. The parent test leaves alone a driver object that has since been moved out
    // from under the car.
    pools->AddBeforeReturnEvent(carObject, [vehicleRef, driverObjectRef](platform::GameObject*) {
        if (!vehicleRef) return;
        if (!vehicleRef->CurrentDriver)
            if (Game::Vehicle::VehicleStatus* status = vehicleRef->GetVehicleStatus())
                status->Faction = ::Faction::NoneFaction;
        // The driver still under the car goes back with it.
        if (driverObjectRef && driverObjectRef->transform()->parent() == vehicleRef->transform())
            if (PoolManager* p = PoolManager::InstanceOrNull()) p->ReturnToPool(driverObjectRef.get());
    });
    Vector3 heading = Vector3::Normalize(end - start);
    // Start and end can coincide on a very short segment; the heading is then zero and gives no
    // direction to look along, so the car keeps its rotation.
    if (heading.sqrMagnitude() > 0.0f) carObject->transform()->set_rotation(platform::Quaternion::LookRotation(heading));
    // A car taken again from the pool still moves as it did when it went back: it starts at rest on
    // its lane instead of sliding off it with the speed of its last drive.
    if (platform::Rigidbody* body = vehicle->MainRigidbody()) {
        body->set_velocity(Vector3::zero());
        body->set_angularVelocity(Vector3::zero());
    }
    if (pilot && robotDriver) {
        if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus())
            status->Faction = police ? ::Faction::Police : ::Faction::Transformer;
        pilot->InitChase(vehicle->MainRigidbody());
        // Robot cars come in a burst until three are out; then the cool-down runs.
        if (transformerKind && currentTransformersCount > 2) lastTransformerSpawnTime = now;
    } else if (pilot) {
        pilot->InitChase(vehicle->MainRigidbody());
        // The cool-down starts only once the quota is full. Until then each tick may add another
        // police car: with a maximum of 4, the fourth car starts the clock.
        if (currentCopsVehicleCount >= maxCopsVehicle) lastCopsSpawnTime = platform::Time::time();
    } else {
        driver->Init(vehicle->MainRigidbody(), vehicle->VehiclePoints.TrafficDriverPosition.get(), point, to, line);
    }
    return true;
}

// Picks a dummy driver by the car's prefab, since the weight table is keyed by prefab and not by
// the pooled copy. Without a table or a match the car simply drives with an empty seat.
void TrafficManager::SeatDummyDriver(DrivableVehicle* vehicle, DrivableVehicle* prefab) {
    const Game::Traffic::VehicleDriversWeight* table = VehicleDriversWeight.get();
    Game::Vehicle::DummyDriver* driverPrefab = table ? table->GetVehicleDriver(prefab) : nullptr;
    if (!driverPrefab) return;
    PoolManager* pools = PoolManager::Instance();
    platform::Transform* vt = vehicle->transform();
    platform::GameObject* go = pools->GetFromPool(driverPrefab->gameObject(), vt->position(), vt->rotation());
    auto* dummy = go ? go->GetComponent<Game::Vehicle::DummyDriver>() : nullptr;
    if (!dummy) {
        if (go) pools->ReturnToPool(go);
        return;
    }
    platform::Ref<Game::Vehicle::DummyDriver> dummyRef(dummy);
    pools->AddBeforeReturnEvent(go, [dummyRef](platform::GameObject*) {
        if (dummyRef) dummyRef->DeInitDriver();
    });
    go->transform()->SetParent(vt, true);
    platform::Ref<DrivableVehicle> vehicleRef(vehicle);
    // The dummy goes back with the car only while it is still parented to it; one that has left
    // the car is not pulled back by the car's return.
    pools->AddBeforeReturnEvent(vehicle->gameObject(), [vehicleRef, dummyRef](platform::GameObject*) {
        if (!vehicleRef || !dummyRef || dummyRef->transform()->parent() != vehicleRef->transform()) return;
        if (PoolManager* p = PoolManager::InstanceOrNull()) p->ReturnToPool(dummyRef->gameObject());
    });
    dummy->InitDriver(vehicle);
    // The car takes its occupant's faction; the car's before-return hook in SpawnVehicleAtPoint
    // clears it again when CurrentDriver is null.
    if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus())
        if (dummy->DriverStatus) status->Faction = dummy->DriverStatus->Faction;
}

// The pedestrian counterpart of SpawnVehicleAtPoint, with the same lane search on the sidewalk
// graph. It returns true only when an NPC is standing there, which is what SlowUpdate counts.
bool TrafficManager::SpawnPedestrtianAtPoint(RoadPoint* point) {
    if (!point || point->RoadLinks.empty()) return false;
    RoadPoint* to = BestDestinationPoint(point);
    if (!to) return false;
    SectorManager* sectors = SectorManager::InstanceOrNull();
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!sectors || !pools) return false;
    // The sector's mix decides who may appear here. A sector InitDistribution gave no mix gets no
    // pedestrians, so the search ends before any physics check.
    auto mix = sectorToPedestrianDestribution.find(sectors->GetSector(point->Point));
    if (mix == sectorToPedestrianDestribution.end() || !mix->second) return false;
    const int lanes = std::max(1, point->LineCount);
    int first = platform::Random::Range(1, lanes + 1);
    int line = 0;
    Vector3 start, end;
    for (int i = 0; i < lanes; ++i) {
        int k = (first - 1 + i) % lanes + 1;
        CalcTargetSidewalkPoint(point, to, k, start, end);
        if (!platform::Physics::CheckSphere(start, 2.0f, CollisionDetectionLayes)) {
            line = k;
            break;
        }
    }
    if (line == 0) return false;
    platform::GameObject* prefab = mix->second->GetRandomPrefab();
    // InitDistribution reports unsuitable prefabs but leaves them in the mix, so the draw can
    // still hand one out; it is turned away here.
    if (!prefab || !prefab->GetComponent<BaseNPC>()) return false;
    platform::GameObject* go = pools->GetFromPool(prefab, start, platform::Quaternion::identity());
    BaseNPC* npc = go ? go->GetComponent<BaseNPC>() : nullptr;
    if (!npc) {
        if (go) pools->ReturnToPool(go);
        return false;
    }
    spawnedNpcs.emplace_back(npc);
    // Attached only after the last failure exit, so the count is lowered just for pedestrians that
    // SlowUpdate counted.
    pools->AddBeforeReturnEvent(go, [this, npc](platform::GameObject*) {
        ForgetNpc(npc);
        --currentPedestrianCount;
    });
    go->transform()->SetParent(transform(), true);
    go->transform()->set_rotation(platform::Quaternion::identity());
    Game::Factions::FactionsManager* factions = Game::Factions::FactionsManager::InstanceOrNull();
    BaseStatusNPC* status = npc->StatusNpc.get();
    bool hostile = factions && status && factions->GetPlayerRelations(status->Faction) == ::Relations::Hostile;
    auto has = [npc](BaseNPC::NPCControllerType type) {
        for (const auto& link : npc->Controllers)
            if (link.ControllerType == type && link.Controller) return true;
        return false;
    };
    // A member of a hostile faction starts out hunting the player, provided it has a Smart
    // controller. A hostile NPC without one walks as an ordinary pedestrian, if it has that
    // controller.
    if (hostile && has(BaseNPC::NPCControllerType::Smart)) {
        BaseControllerNPC* controller = nullptr;
        npc->ChangeController(BaseNPC::NPCControllerType::Smart, controller);
        if (auto* smart = dynamic_cast<SmartHumanoidController*>(controller)) {
            if (PlayerManager* players = PlayerManager::Instance(); players && players->Player)
                smart->AddTarget(players->Player.get(), false);
            smart->InitBackToDummyLogic();
        }
    } else if (has(BaseNPC::NPCControllerType::Pedestrian)) {
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian);
        npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
    }
    return true;
}

// ---- fast-spawn areas ----

bool FastSpawnArea::PlayerInArea() {
    // Presence is judged by the age of the last trigger contact, so leaving the area needs no
    // event of its own. Zero stands for no contact yet; without this test the first moments of the
    // game clock would pass for a recent contact. The time is shared by all areas, so contact with
    // one counts for the lot.
    if (lastTimeTriggerStay == 0.0f) return false;
    return platform::Time::time() - lastTimeTriggerStay < dt;
}

void FastSpawnArea::OnTriggerStay(platform::Collider* other) {
    if (!other) return;
    if (DebugLog) platform::Debug::Log(other->gameObject()->name());
    if (!other->gameObject()->CompareTag("Player")) return;
    lastTimeTriggerStay = platform::Time::time();
    if (DebugLog) platform::Debug::Log("Игрок в зоне.");
}

void FastSpawnArea::Describe() {
    platform::TypeBuilder<FastSpawnArea>("Game.Traffic.FastSpawnArea").Base<platform::GameBehaviour>().Field("DebugLog", &FastSpawnArea::DebugLog);
}

// ---- pedestrian mixes ----

void TrafficManager::InitDistribution() {
    sectorToPedestrianDestribution.clear();
    civilianWeightObjects.clear();
    if (CiviliansWeightPoints)
        civilianWeightObjects = CiviliansWeightPoints->GetComponentsInChildren<CivilianWeightObject>(true);
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (civilianWeightObjects.empty() || !sectors) return;
    PoolManager* pools = PoolManager::InstanceOrNull();
    auto hasWalks = [&](int s) {
        auto it = sectorToSidewalkPoints.find(s);
        return it != sectorToSidewalkPoints.end() && !it->second.empty();
    };
    // Runs parallel to civilianWeightObjects: entry i is the sector of marker i, and the blending
    // below looks up the mix by that index.
    std::vector<int> markerSector;
    for (CivilianWeightObject* w : civilianWeightObjects) {
        for (const Chance& c : w->Distribution.Chances) {
            if (!c.Prefab || !c.Prefab->GetComponent<BaseNPC>()) {
                platform::Debug::LogError("Weight object '" + w->gameObject()->name() + "' contains not suitable prefab = " +
                                          (c.Prefab ? c.Prefab->name() : std::string("null")));
                continue;
            }
            if (pools) pools->InitPoolingPrefab(c.Prefab.get(), 2);
        }
        int k = sectors->GetSector(w->transform()->position());
        // Recorded before the off-grid markers are skipped, as dropping their entries would shift
        // the indices of the markers after them.
        markerSector.push_back(k);
        if (k < 0) continue;
        // The marker's own mix, shared with it.
        std::shared_ptr<const PrefabDistribution> own(std::shared_ptr<void>(), &w->Distribution);
        // A marker rules its own surroundings. Where several reach the same sector, the mixes are
        // averaged into a new object, so the marker's own mix, shared by other sectors, stays as
        // it was set up. The unowned pointers require the markers to live as long as this map.
        for (int s : sectors->GetAroundSectors(k)) {
            if (!hasWalks(s)) continue;
            auto it = sectorToPedestrianDestribution.find(s);
            if (it != sectorToPedestrianDestribution.end())
                it->second = std::make_shared<PrefabDistribution>(PrefabDistribution::AverageDistribution({it->second.get(), own.get()}));
            else
                sectorToPedestrianDestribution.emplace(s, own);
        }
    }
    // Every other sidewalk sector: the blend of its three nearest markers.
    for (const auto& [s, list] : sectorToSidewalkPoints) {
        if (list.empty() || s < 0 || sectorToPedestrianDestribution.count(s)) continue;
        std::vector<float> d;
        // An off-grid marker gets an infinite distance: it keeps its place in the list, and the
        // finiteness test below leaves it out.
        for (int k : markerSector) d.push_back(k < 0 ? std::numeric_limits<float>::infinity() : sectors->DistanceInSectors(s, k));
        float limit = std::numeric_limits<float>::infinity();
        // The limit is the third-smallest distance. With two markers or fewer it stays infinite
        // and all markers on the grid take part.
        if (d.size() > 2) {
            std::vector<float> sorted = d;
            std::nth_element(sorted.begin(), sorted.begin() + 2, sorted.end());
            limit = sorted[2];
        }
        // Ties at the limit are all taken, so more than three can blend: distances 4, 1, 3, 3, 2
        // give a limit of 3 and four markers.
        std::vector<std::pair<const PrefabDistribution*, float>> near;
        for (size_t i = 0; i < d.size(); ++i)
            if (d[i] <= limit && std::isfinite(d[i])) near.emplace_back(&civilianWeightObjects[i]->Distribution, d[i]);
        auto mix = std::make_shared<PrefabDistribution>(PrefabDistribution::AverageDistanceDistribution(near));
        if (DebugShowLines) platform::Debug::Log("Sector #" + std::to_string(s) + "\n" + mix->GetStatusForLog());
        sectorToPedestrianDestribution.emplace(s, std::move(mix));
    }
}

// ---- lane geometry ----

Vector3 TrafficManager::CrossRoadShift(const RoadPoint* atPoint, const Vector3& d, float s) {
    // Three or more links make a crossing, and lanes stop short of it so that cars do not start or
    // turn in the middle. The gap grows with the number of lanes: with s = 5 and 2 lanes the lane
    // ends 10 units before the point. Elsewhere lanes meet at the point itself.
    if (LinkCount(atPoint) < 3) return Vector3::zero();
    return d * s * static_cast<float>(atPoint->LineCount);
}

float TrafficManager::CalculateSpacerLineWidth(const RoadPoint* a, const RoadPoint* b) {
    const RoadLink* ab = nullptr;
    const RoadLink* ba = nullptr;
    if (a)
        for (const auto& l : a->RoadLinks)
            if (l && l->Link.get() == b) {
                ab = l.get();
                break;
            }
    if (b)
        for (const auto& l : b->RoadLinks)
            if (l && l->Link.get() == a) {
                ba = l.get();
                break;
            }
    // The strip between the two directions can be set on either link. When both exist their mean
    // is used, so both directions agree on the width: 2 and 4 give 3. With a one-way link its own
    // value counts, and with none the width is 0.
    if (ab && ba) return (ab->SpacerLineWidth + ba->SpacerLineWidth) * 0.5f;
    if (ab) return ab->SpacerLineWidth;
    if (ba) return ba->SpacerLineWidth;
    return 0.0f;
}

// The sideways direction for lanes at p on the segment shared with o, and in r the factor by which
// lane offsets are stretched there. At ends and crossings, or when the other neighbour is unset,
// it is the plain perpendicular with a factor of 1.
Vector3 TrafficManager::LineNormal(const RoadPoint* p, const RoadPoint* o, float& r) {
    Vector3 e1 = Vector3::Normalize(p->Point - o->Point);
    if (LinkCount(p) == 2) {
        // On a road (or at a bend) the lanes are mitred along the bisector of the two directions.
        RoadPoint* first = Target(p, 0);
        // Takes whichever of the two links does not lead back to o.
        RoadPoint* n = first == o ? Target(p, 1) : first;
        if (n) {
            Vector3 e2 = Vector3::Normalize(n->Point - p->Point);
            // On a straight road e1 equals e2 and the lower bound gives 1. At a right-angle bend
            // the difference is about 1.41, just the stretch that keeps the lane width constant
            // round the corner. Below 60 degrees the bound holds the factor at 1.
            r = std::max((e1 - e2).magnitude(), 1.0f);
            return Vector3::Cross(Vector3::Normalize(e1 + e2), kUp);
        }
    }
    r = 1.0f;
    return Vector3::Cross(e1, kUp);
}

// Both ends are built from the centre line: pulled back from crossings, then moved sideways by the
// spacer and the lane offset. Each normal points from the far point towards its own, so the two
// are opposite on a straight road; subtracting one and adding the other puts both ends on the same
// side. Swapping from and to gives the lanes of the opposite direction, on the other side.
void TrafficManager::CalcLane(const RoadPoint* from, const RoadPoint* to, int line, float w, float shift, float up,
                              Vector3& start, Vector3& end) const {
    Vector3 d = Vector3::Normalize(to->Point - from->Point);
    Vector3 sTo = CrossRoadShift(to, d, shift);
    Vector3 sFrom = CrossRoadShift(from, d, shift);
    float rTo = 1.0f, rFrom = 1.0f;
    Vector3 nTo = LineNormal(to, from, rTo);
    Vector3 nFrom = LineNormal(from, to, rFrom);
    float sp = CalculateSpacerLineWidth(from, to);
    // Aims at the middle of the lane: with a width of 4 and no spacer, lane 1 runs 2 from the
    // centre line and lane 2 runs 6.
    float k = static_cast<float>(line) - 0.5f;
    end = to->Point - sTo - (nTo * sp + nTo * w * k * rTo) + kUp * up;
    start = from->Point + sFrom + nFrom * sp + nFrom * w * k * rFrom + kUp * up;
}

void TrafficManager::CalcTargetPoint(const RoadPoint* from, const RoadPoint* to, int line, Vector3& start, Vector3& end) const {
    // Cars stop short of a crossing by an extra OffsetFromCrossRoadPoint per lane and get points
    // lifted by LinePointUpShift; the sidewalk version uses neither.
    CalcLane(from, to, line, RoadLineSize, RoadLineSize + OffsetFromCrossRoadPoint, LinePointUpShift, start, end);
}

void TrafficManager::CalcTargetSidewalkPoint(const RoadPoint* from, const RoadPoint* to, int line, Vector3& start,
                                             Vector3& end) const {
    CalcLane(from, to, line, SideWalkLineSize, SideWalkLineSize, 0.0f, start, end);
}

// ---- routes ----

void TrafficManager::GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line) {
    // Moves a traveller that has reached `to` onto its next segment: the old `to` becomes `from`.
    // With `to` null nothing changes; if there is neither a next point nor a way back, `to` comes
    // out null and the caller has to cope with that.
    if (!to) return;
    int n = LinkCount(to);
    RoadPoint* next = nullptr;
    if (n > 0) {
        int a = platform::Random::Range(0, n);
        next = Target(to, a);
        // Avoids an immediate U-turn by taking the neighbouring link. At a dead end with a single
        // link, (a + 1) % 1 picks the same one again, and the mover turns back.
        if (next == from) next = Target(to, (a + 1) % n);
    }
    // A point that leads nowhere turns the mover back the way it came, as a dead end does.
    if (!next) next = from;
    from = to;
    to = next;
    if (!to) return;
    int lanes = std::max(1, to->LineCount);
    // From here on `from` is the point just reached. A new lane is drawn where the road widens or
    // at anything but a plain two-link point; otherwise the lane is kept, cut to what the road
    // has: lane 3 onto 2 lanes becomes lane 2.
    if (from->LineCount < to->LineCount || LinkCount(from) != 2)
        line = platform::Random::Range(1, lanes + 1);
    else
        line = std::min(line, lanes);
}

// A random neighbour of the point. Null when there are no links or the drawn one is unset, and the
// spawners then give this point up.
RoadPoint* TrafficManager::BestDestinationPoint(const RoadPoint* point) {
    int n = LinkCount(point);
    if (n == 0) return nullptr;
    if (n < 2) return Target(point, 0);
    return Target(point, platform::Random::Range(0, n));
}

// ---- nearest points ----

RoadPoint* TrafficManager::FindClosestPedestrianPoint(const Vector3& pos) const {
    // Looks only at the sector holding the position, so it is cheap but returns null where that
    // sector has no sidewalk, and it misses a nearer point just across the sector border.
    // FindClosestPedestrianPointFullSearch covers the whole list.
    SectorManager* sectors = SectorManager::InstanceOrNull();
    int sector = sectors ? sectors->GetSector(pos) : -1;
    auto it = sectorToSidewalkPoints.find(sector);
    if (it == sectorToSidewalkPoints.end() || it->second.empty()) return nullptr;
    RoadPoint* best = nullptr;
    float bestDistance = 0.0f;
    for (RoadPoint* p : it->second) {
        float d = Vector3::Distance(p->Point, pos);
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    platform::Debug::Log("number" + std::to_string(bestDistance));
    return best;
}

namespace {
// Compares squared distances, which gives the same order without a square root per point. An empty
// list gives null, and the first of equally near points wins.
RoadPoint* Closest(const std::vector<RoadPoint*>& list, const Vector3& pos) {
    RoadPoint* best = nullptr;
    float bestSq = 0.0f;
    for (RoadPoint* p : list) {
        float d = (p->Point - pos).sqrMagnitude();
        if (!best || d < bestSq) {
            best = p;
            bestSq = d;
        }
    }
    return best;
}
}  // namespace

RoadPoint* TrafficManager::FindClosestRoadPointFullSearch(const Vector3& pos) const { return Closest(listRoadPoints, pos); }

RoadPoint* TrafficManager::FindClosestPedestrianPointFullSearch(const Vector3& pos) const {
    return Closest(listPointsSidewalk, pos);
}

void TrafficManager::ProblemFixer() {
    // Appends one weighted link with value 0 for each plain link, without looking at what
    // NodeLinks already holds, so every run adds another set.
    for (Node* node : gameObject()->GetComponentsInChildren<Node>(true))
        for (const auto& old : node->Links) node->NodeLinks.push_back({old, 0.0f});
}

void TrafficManager::AssignValues() {
    ReleaseGraph(points);
    points = ReadGraph(SerializedMapForVehicle);
    // Points and nodes are paired by index as far as the shorter list goes; a point without a node
    // keeps the position it was read with. The moves come before AddPoints because the sector is
    // worked out from the position.
    size_t n = std::min(points.size(), myNodes.size());
    for (size_t i = 0; i < n; ++i)
        if (myNodes[i]) points[i]->Point = myNodes[i]->transform()->position();
    AddPoints(points, sectorToRoadPoints, listRoadPoints);
}

void TrafficManager::Describe() {
    platform::TypeBuilder<TrafficManager>("Game.Traffic.TrafficManager")
        .Base<platform::GameBehaviour>()
        .Field("useRoadPoints", &TrafficManager::useRoadPoints)
        .Field("usePedestrainPoints", &TrafficManager::usePedestrainPoints)
        .Field("SerializedMapForVehicle", &TrafficManager::SerializedMapForVehicle)
        .Field("SerializedMapForPedestrian", &TrafficManager::SerializedMapForPedestrian)
        .Field("AllowTraffic", &TrafficManager::AllowTraffic)
        .Field("AllowCivilians", &TrafficManager::AllowCivilians)
        .Field("RoadLineSize", &TrafficManager::RoadLineSize)
        .Field("SideWalkLineSize", &TrafficManager::SideWalkLineSize)
        .Field("OffsetFromCrossRoadPoint", &TrafficManager::OffsetFromCrossRoadPoint)
        .Field("CiviliansWeightPoints", &TrafficManager::CiviliansWeightPoints)
        .Field("DebugShowLines", &TrafficManager::DebugShowLines)
        .Field("myNodes", &TrafficManager::myNodes)
        .Field("CollisionDetectionLayes", &TrafficManager::CollisionDetectionLayes)
        .Field("TransformerAutopilotPrefab", &TrafficManager::TransformerAutopilotPrefab)
        .Field("VehicleDriversWeight", &TrafficManager::VehicleDriversWeight)
        .Field("m_CitizenSpawnVehicles", &TrafficManager::m_CitizenSpawnVehicles)
        .Field("m_CopsSpawnList", &TrafficManager::m_CopsSpawnList)
        .Field("TransformerVehiclesPrefab", &TrafficManager::TransformerVehiclesPrefab)
        .Field("MaxCountVehicles", &TrafficManager::MaxCountVehicles)
        .Field("MaxCountPedestrians", &TrafficManager::MaxCountPedestrians)
        .Field("CopsSpawnCooldown", &TrafficManager::CopsSpawnCooldown)
        .Field("CopsPerStar", &TrafficManager::CopsPerStar)
        .Field("TransformerSpawnCooldown", &TrafficManager::TransformerSpawnCooldown);
}

}  // namespace Game::Traffic
