#pragma once
// The gameplay scene's traffic service. It owns the road and sidewalk graphs: both are read once
// when the scene starts, from the typed text the city tool writes, and every point is filed under
// the sector that holds it. It answers the lane geometry, the continuation of a route at a point,
// the first destination from a point and nearest-point queries.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "npc/traffic/PrefabDistribution.h"
#include "npc/traffic/RoadPoint.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "vehicles/DrivableVehicle.h"

class BaseNPC;

namespace Game::Traffic {

class TrafficDriver;

// A volume where transformer cars come at every vehicle spawn while the player stays in it.
class FastSpawnArea : public platform::GameBehaviour {
public:
    static constexpr float dt = 1.0f;
    static inline float lastTimeTriggerStay = 0.0f;
    bool DebugLog = false;
    static bool PlayerInArea();
    static void Describe();

protected:
    void OnTriggerStay(platform::Collider* other) override;
};

class TrafficManager : public platform::GameBehaviour {
public:
    // A spawn attempt at one point; true when something was spawned.
    using SpawnAtPoint = std::function<bool(RoadPoint*)>;
    // Spawns happen strictly between these distances from the viewer.
    static constexpr float SpawnRingMin = 45.0f;
    static constexpr float SpawnRingMax = 120.0f;
    static constexpr int TransformersMaxCount = 3;

    // ---- spawning (scene data) ----
    // Colliders on these layers make a lane start occupied.
    int CollisionDetectionLayes = ~0;
    platform::Ref<platform::GameObject> TransformerAutopilotPrefab;
    SpawnVehicleList m_CitizenSpawnVehicles;
    CopsSpawnLists m_CopsSpawnList;
    std::vector<platform::Ref<DrivableVehicle>> TransformerVehiclesPrefab;
    // Which seated driver comes with which car.
    platform::Ref<Game::Traffic::VehicleDriversWeight> VehicleDriversWeight;
    int MaxCountVehicles = 5;
    int MaxCountPedestrians = 5;
    float CopsSpawnCooldown = 1.0f;
    int CopsPerStar = 1;
    float TransformerSpawnCooldown = 60.0f;

    // ---- spawning state ----
    int currentVehicleCount = 0;
    int currentCopsVehicleCount = 0;
    int maxCopsVehicle = 0;
    int currStarsCount = 0;
    int currentTransformersCount = 0;
    int currentPedestrianCount = 0;
    float lastTransformerSpawnTime = 0.0f;
    float lastCopsSpawnTime = 0.0f;
    float deffTransformerSpawnTime = 0.0f;
    std::vector<int> currentActiveSectors;
    static constexpr size_t kSpawnedKept = 128;
    // A traffic car carries its driver (a traffic driver or an autopilot) and its seated driver.
    static constexpr size_t kRidersKept = 2;
    std::vector<platform::Ref<BaseNPC>> spawnedNpcs;
    std::vector<platform::Ref<DrivableVehicle>> spawnedVehicle;

    // Vehicle lane points are raised this far along world up.
    static constexpr float LinePointUpShift = 0.5f;
    // The longest link the authoring tools leave undivided.
    static inline float NodesMaxDistance = 50.0f;

    // ---- the graphs (scene data) ----
    // Take the graphs from points given in the scene instead of text.
    bool useRoadPoints = false;
    RoadGraph roadPointList;
    bool usePedestrainPoints = false;
    RoadGraph pedestrainsPointList;
    // Packaged text assets under Resources/ holding the typed text of a point array.
    std::string SerializedMapForVehicle;
    std::string SerializedMapForPedestrian;
    bool AllowTraffic = true;
    bool AllowCivilians = true;
    float RoadLineSize = 3.0f;
    float SideWalkLineSize = 0.3f;
    // Metres per lane of a crossing point by which vehicle lanes stop short of it.
    float OffsetFromCrossRoadPoint = 0.0f;

    // ---- the pedestrian mix (scene data) ----
    // Parent of the civilian weight markers.
    platform::Ref<platform::GameObject> CiviliansWeightPoints;
    // Logs each sector's pedestrian mix and draws the lanes of the active sectors as debug lines.
    bool DebugShowLines = false;

    // ---- filled at start ----
    // A sector's mix is its marker's own distribution (shared with it) or a merge made here.
    std::map<int, std::shared_ptr<const PrefabDistribution>> sectorToPedestrianDestribution;
    std::vector<CivilianWeightObject*> civilianWeightObjects;
    RoadGraph points;  // the vehicle points read from text
    RoadGraph sidewalkPoints;  // the sidewalk points read from text (they own them)
    std::map<int, std::vector<RoadPoint*>> sectorToRoadPoints;
    std::map<int, std::vector<RoadPoint*>> sectorToSidewalkPoints;
    std::vector<RoadPoint*> listRoadPoints;
    std::vector<RoadPoint*> listPointsSidewalk;
    int count = 0;

    TrafficManager() = default;
    TrafficManager(const TrafficManager& o);
    ~TrafficManager() override;

    // The scene's manager, found on first use; throws "TrafficManager is not initialized" when none.
    static TrafficManager& Instance();
    static TrafficManager* InstanceOrNull();
    // True once the graphs are loaded.
    bool Awaked() const { return awaked_; }

    // Files each point: the list, the count and its sector's bucket.
    void AddPoints(const RoadGraph& points, std::map<int, std::vector<RoadPoint*>>& sectorToPoint,
                   std::vector<RoadPoint*>& listPoints);
    // Reads both graphs (the first steps of the start).
    void LoadGraphs();
    // One pedestrian mix per sector with sidewalk points, from the weight markers.
    void InitDistribution();

    // Start and end of vehicle lane `line` (from 1) on the segment from -> to.
    void CalcTargetPoint(const RoadPoint* from, const RoadPoint* to, int line, platform::Vector3& startLine,
                         platform::Vector3& endLine) const;
    void CalcTargetSidewalkPoint(const RoadPoint* from, const RoadPoint* to, int line, platform::Vector3& startLine,
                                 platform::Vector3& endLine) const;
    static platform::Vector3 LineNormal(const RoadPoint* normalPoint, const RoadPoint* oppositePoint, float& turnRadius);
    static platform::Vector3 CrossRoadShift(const RoadPoint* atPoint, const platform::Vector3& lineDirection, float shiftValue);
    static float CalculateSpacerLineWidth(const RoadPoint* firsPoint, const RoadPoint* secondPoint);
    // Moves a route one segment on when a mover reaches the end of its lane.
    static void GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line);
    static RoadPoint* BestDestinationPoint(const RoadPoint* point);

    RoadPoint* FindClosestPedestrianPoint(const platform::Vector3& pos) const;
    RoadPoint* FindClosestRoadPointFullSearch(const platform::Vector3& pos) const;
    RoadPoint* FindClosestPedestrianPointFullSearch(const platform::Vector3& pos) const;

    // Both limits at once (the density slider).
    void ChangeTrafficDensity(float value);
    void TakePedestrianSlot(BaseNPC* npc);
    void FreePedestrianSlot();
    void TakeCopVehicleSlot();
    void FreeCopVehicleSlot();
    void TakeTransformerVehicleSlot();
    void FreeTransformerVehicleSlot();
    void ResetTransformersSpawnTime();
    void UpdateTransformerSpawnRate();
    // Every lane of the active sectors' road and sidewalk points as debug lines (developers' view).
    void DrawLanes();
    // Police people on foot go quiet; every police car of the traffic goes back to the pool.
    void CalmDownCops();
    // Returns a traffic car to the pool (its driver's despawn).
    void TrafficVehicleOutOfRange(DrivableVehicle* vehicle, TrafficDriver* trafficDriver);
    // Whether a police car may come now; updates the stars and the police quota.
    bool CheckCopsSpawn();
    // With every vehicle slot taken, a police car that is due would wait for a traffic car to drive
    // out of the active sectors, which at the low limits can take longer than the stars last: the
    // ordinary traffic car farthest from the viewer, out of view and outside the ring's inner edge,
    // goes back to its pool to give the police its slot. Returns whether one went.
    bool MakeRoomForPolice();
    // Visits the active sectors' points in the ring around the viewer, from random starts, until
    // `countToSpawn` spawns succeeded; returns how many did.
    int SpawnTraffic(int countToSpawn, std::map<int, std::vector<RoadPoint*>>& sectorToPoints, const SpawnAtPoint& spawnAtPoint);
    bool SpawnVehicleAtPoint(RoadPoint* point);
    bool SpawnPedestrtianAtPoint(RoadPoint* point);

    // Developer tools: older node links get widths of 0; the vehicle text's points moved onto
    // `myNodes` (same index) and filed.
    std::vector<platform::Ref<platform::GameObject>> myNodes;
    void ProblemFixer();
    void AssignValues();

    static void Describe();

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Room under the manager for what it spawns, and in its cars' copies for their drivers.
    void PrepareForSpawning();
    void CalcLane(const RoadPoint* from, const RoadPoint* to, int line, float width, float shift, float up,
                  platform::Vector3& start, platform::Vector3& end) const;
    static RoadGraph ReadGraph(const std::string& asset);
    // One graph: from the scene's list, else from its text asset when allowed, else the error.
    void LoadGraph(bool useList, const RoadGraph& list, const std::string& asset, bool allowed, RoadGraph& owned,
                   std::map<int, std::vector<RoadPoint*>>& buckets, std::vector<RoadPoint*>& all, const char* missing);
    void SlowUpdate();
    std::vector<int> debugSectors_;
    // Seats a dummy driver from the drivers' table in a spawned car; the vehicle template picks it.
    void SeatDummyDriver(DrivableVehicle* vehicle, DrivableVehicle* prefab);
    void ForgetNpc(const BaseNPC* npc);
    std::unique_ptr<SlowUpdateProc> slowUpdateProc_;
    static platform::Ref<TrafficManager> instance_;
    bool awaked_ = false;
};

}  // namespace Game::Traffic
