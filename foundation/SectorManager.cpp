/*
 * Splits a square area centred on the manager's object into cells and tracks which lie near the
 * main camera. A slowed update, driven from FixedUpdate and run more often the faster the camera
 * moves, compares the block of cells around the camera with the last one and sends listeners the
 * cells that came in and went out. The active list, its mask and viewerSector describe one state
 * and change together, after the listeners have run. Awake must come first, since it creates the
 * updater and the first set.
 */
#include "foundation/SectorManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/SlowUpdateProc.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Maths.h"
#include "platform/render/DebugLines.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

platform::Ref<SectorManager> SectorManager::instance;

namespace {

bool Contains(const std::vector<int>& list, int value) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

}  // namespace

SectorManager::SectorManager() = default;
SectorManager::~SectorManager() = default;

SectorManager* SectorManager::Instance() {
    SectorManager* m = instance.get();
    if (!m) throw platform::Exception("SectorManager is not initialized");
    return m;
}

SectorManager* SectorManager::InstanceOrNull() { return instance.get(); }

Vector3 SectorManager::StartPoint() const {
    Vector3 c = transform()->position();
    float half = SectorSize * static_cast<float>(SectorLineCount) * 0.5f;
    return {c.x - half, c.y, c.z - half};
}

Vector3 SectorManager::EndPoint() const {
    Vector3 c = transform()->position();
    float half = SectorSize * static_cast<float>(SectorLineCount) * 0.5f;
    return {c.x + half, c.y, c.z + half};
}

// Numbers the cells along x first, then z; height is ignored. With SectorSize 100 and 10 cells a
// side centred on the origin, x 50 and z 50 both give 550 / 100 = 5, so sector 5 + 5 * 10 = 55.
int SectorManager::GetSector(const Vector3& position) const {
    Vector3 c = transform()->position();
    float half = SectorSize * static_cast<float>(SectorLineCount) * 0.5f;
    float startX = c.x - half, startZ = c.z - half, endX = c.x + half, endZ = c.z + half;
    if (position.z > endZ || position.x < startX || position.z < startZ || position.x > endX) {
        platform::Debug::LogError("Out of sector net for Position: " + position.ToString());
        return -1;
    }
    // Truncation towards zero; the bounds test above keeps both quotients non-negative.
    int x = static_cast<int>((position.x - startX) / SectorSize);
    int z = static_cast<int>((position.z - startZ) / SectorSize);
    // A point exactly on the far edge passes the bounds test but divides to SectorLineCount, one
    // past the last cell.
    if (x < 0 || x >= SectorLineCount || z < 0 || z >= SectorLineCount) return -1;
    return x + z * SectorLineCount;
}

// The comparison with viewerSector also holds when both are -1, so while the viewer is off the
// grid, a position off the grid counts as active.
bool SectorManager::IsInActiveSector(const Vector3& position) const {
    int sector = GetSector(position);
    if (sector == viewerSector) return true;
    return sector >= 0 && static_cast<size_t>(sector) < activeMask.size() && activeMask[static_cast<size_t>(sector)];
}

std::vector<int> SectorManager::GetAllActiveSectors() const {
    std::vector<int> out;
    out.reserve(activeSectors.size() + 1);
    GetAllActiveSectorsNonAlloc(out);
    return out;
}

// Appends without clearing the list. viewerSector is added although a valid one is already among
// the active sectors, so callers must accept a repeat, and -1 while the viewer is off the grid.
void SectorManager::GetAllActiveSectorsNonAlloc(std::vector<int>& list) const {
    list.insert(list.end(), activeSectors.begin(), activeSectors.end());
    list.push_back(viewerSector);
}

// On a grid at least three wide, an inner sector yields nine entries, an edge one six and a corner
// one four; a sector off the grid yields none.
void SectorManager::AppendAround(int sector, std::vector<int>& out) const {
    int n = SectorLineCount;
    if (sector < 0 || sector > n * n - 1) return;
    int x, z;
    GetSectorCoords(sector, x, z);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            if (dx == 0 && dz == 0) continue;
            int s = SectorByCoords(x + dx, z + dz);
            if (s != -1) out.push_back(s);
        }
    out.push_back(sector);
}

std::vector<int> SectorManager::GetAroundSectors(int sector) const {
    std::vector<int> out;
    AppendAround(sector, out);
    return out;
}

void SectorManager::GetSectorCoords(int sector, int& x, int& z) const {
    x = sector % SectorLineCount;
    z = sector / SectorLineCount;
}

int SectorManager::SectorByCoords(int x, int z) const {
    if (x < 0 || x >= SectorLineCount || z < 0 || z >= SectorLineCount) return -1;
    return x + z * SectorLineCount;
}

float SectorManager::DistanceInSectors(int sector1, int sector2) const {
    int x1, z1, x2, z2;
    GetSectorCoords(sector1, x1, z1);
    GetSectorCoords(sector2, x2, z2);
    float dx = static_cast<float>(x1 - x2), dz = static_cast<float>(z1 - z2);
    return std::sqrt(dx * dx + dz * dz);
}

Vector3 SectorManager::GetSectorCenter(int sector) const {
    int x, z;
    GetSectorCoords(sector, x, z);
    return StartPoint() + Vector3((static_cast<float>(x) + 0.5f) * SectorSize, 0.0f,
                                  (static_cast<float>(z) + 0.5f) * SectorSize);
}

bool SectorManager::IsExtraSectors() const { return dynamicCenterVelocity.magnitude() > ExtraSectorsAtVelocity; }

// The const_cast lets this const query fill the cached camera reference in Viewer(). Without a
// camera the last recorded position is returned.
Vector3 SectorManager::DynamicWorldCenter() const {
    platform::Transform* viewer = const_cast<SectorManager*>(this)->Viewer();
    return viewer ? viewer->position() : dynamicWorldCenterOld;
}

float SectorManager::CurrentUpdatePeriod() const { return sectorUpdateProc ? sectorUpdateProc->UpdateTime() : 0.0f; }

void SectorManager::AddOnActivateListener(SectorStatusChange callback) { activateSectors.Add(std::move(callback)); }

void SectorManager::AddOnDeactivateListener(SectorStatusChange callback) { deactivateSectors.Add(std::move(callback)); }

platform::Transform* SectorManager::Viewer() {
    if (!dynamicWorldCenter) {
        // The main camera, taken on first use and kept.
        if (platform::GameObject* cam = platform::GameObject::FindWithTag("MainCamera"))
            dynamicWorldCenter = cam->transform();
    }
    return dynamicWorldCenter.get();
}

void SectorManager::Awake() {
    if (instance && instance.get() != this) return;  // a second manager stays inert
    instance = this;
    if (IsDebug) {
        AddOnActivateListener(SectorStatusChange([this](const std::vector<int>& s) { debugActiveSectors = s; }));
        AddOnDeactivateListener(SectorStatusChange([this](const std::vector<int>& s) { debugDeactiveSectors = s; }));
    }
    // The period of 1 is only a start value; SectorStatusUpdate replaces it on each run that finds
    // a viewer.
    sectorUpdateProc = std::make_unique<SlowUpdateProc>([this] { SectorStatusUpdate(); }, 1.0f);
    if (platform::Transform* viewer = Viewer()) {
        dynamicWorldCenterOld = viewer->position();
        viewerSector = GetSector(dynamicWorldCenterOld);
    }
    activeSectors.clear();
    AppendAround(viewerSector, activeSectors);
    RebuildActiveMask();
}

// Turns the list into one flag per cell so that IsInActiveSector needs no search. It has to follow
// every change to activeSectors.
void SectorManager::RebuildActiveMask() {
    activeMask.assign(static_cast<size_t>(std::max(0, SectorLineCount * SectorLineCount)), 0);
    for (int s : activeSectors)
        if (s >= 0 && static_cast<size_t>(s) < activeMask.size()) activeMask[static_cast<size_t>(s)] = 1;
}

void SectorManager::FixedUpdate() {
    if (sectorUpdateProc) sectorUpdateProc->ProceedOnFixedUpdate();
}

void SectorManager::SectorStatusUpdate() {
    platform::Transform* viewer = Viewer();
    if (!viewer) return;  // no camera yet: nothing to track
    Vector3 current = viewer->position();

    float elapsed = sectorUpdateProc->DeltaTime();
    Vector3 velocity = elapsed > 0.0f ? (dynamicWorldCenterOld - current) / elapsed : Vector3::zero();
    velocity.y = 0.0f;
    if (velocity.magnitude() < VelocityEpsilon) velocity = Vector3::zero();
    dynamicCenterVelocity = velocity;
    float speed = velocity.magnitude();
    // A faster viewer is checked more often: with SectorUpdateTime 1, factor 0.1 and speed 30 the
    // period is 1 / 4 = 0.25. The added 1 avoids a division by zero when the viewer stands still.
    sectorUpdateProc->set_UpdateTime(SectorUpdateTime / (speed * SectorUpdateTimeSpeedFactor + 1.0f));

    int currentSector = GetSector(current);
    if (currentSector != viewerSector) {
        newSet.clear();
        AppendAround(currentSector, newSet);
        // Fast movement also loads the block around the next cell ahead. On a grid 10 wide, moving
        // along +x from sector 55 gives 56 as the cell ahead; its block repeats six cells and adds
        // 47, 57 and 67, so twelve remain. An axis with 0.3 or less of the direction is not
        // stepped.
        if (speed > ExtraSectorsAtVelocity && currentSector != -1) {
            Vector3 dir = velocity.magnitude() > 0.00001f ? velocity.normalized() : Vector3::zero();
            int x, z;
            GetSectorCoords(currentSector, x, z);
            // The velocity points backwards, so stepping against its sign moves ahead of the motion.
            if (std::fabs(dir.x) > 0.3f) x += static_cast<int>(-1.0f * platform::Maths::Sign(dir.x));
            if (std::fabs(dir.z) > 0.3f) z += static_cast<int>(-1.0f * platform::Maths::Sign(dir.z));
            int ahead = SectorByCoords(x, z);
            if (ahead != -1) {
                size_t before = newSet.size();
                AppendAround(ahead, newSet);
                // Keep it a set: drop the look-ahead cells already listed.
                auto first = newSet.begin() + static_cast<long>(before);
                // Only the new tail is filtered and the head stays unchanged, so searching the
                // head during the removal is valid. A single block never repeats a cell by itself.
                auto keep = std::remove_if(first, newSet.end(), [&](int s) {
                    return std::find(newSet.begin(), first, s) != first;
                });
                newSet.erase(keep, newSet.end());
            }
        }

        activated.clear();
        for (int s : newSet)
            if (!Contains(activeSectors, s)) activated.push_back(s);
        deactivated.clear();
        for (int s : activeSectors)
            if (!Contains(newSet, s)) deactivated.push_back(s);

        // Listeners run before the swap, so a query such as IsInActiveSector from inside one still
        // answers with the old set. Both lists are sent on each sector change, even when empty,
        // arrivals first.
        activateSectors.Invoke(activated);
        deactivateSectors.Invoke(deactivated);

        activeSectors.swap(newSet);
        RebuildActiveMask();
        viewerSector = currentSector;
    }
    dynamicWorldCenterOld = current;
}

void SectorManager::LateUpdate() {
    if (IsDebug && instance.get() == this) DrawDevelopmentView();
}

void SectorManager::DrawDevelopmentView() const {
    using platform::Color;
    Vector3 start = StartPoint();
    float edge = SectorSize * static_cast<float>(SectorLineCount);
    for (int i = 0; i <= SectorLineCount; ++i) {
        float o = static_cast<float>(i) * SectorSize;
        platform::DebugLines::Add(start + Vector3(o, 0, 0), start + Vector3(o, 0, edge), Color::green());
        platform::DebugLines::Add(start + Vector3(0, 0, o), start + Vector3(edge, 0, o), Color::green());
    }
    Vector3 cell(SectorSize, SectorSize, SectorSize);
    for (int s : debugActiveSectors)
        if (s >= 0) platform::DebugLines::AddBox(GetSectorCenter(s), cell, Color(0.0f, 1.0f, 0.0f, 0.5f));
    for (int s : debugDeactiveSectors)
        if (s >= 0) platform::DebugLines::AddBox(GetSectorCenter(s), cell, Color(1.0f, 0.0f, 0.0f, 0.5f));
    // Active cells are drawn as thin plates at 95 per cent of the cell size, which leaves gaps
    // between neighbours and tells them from the full boxes of the latest change.
    float flat = 0.95f * SectorSize;
    for (int s : activeSectors)
        if (s >= 0) platform::DebugLines::AddBox(GetSectorCenter(s), Vector3(flat, 0.05f * flat, flat), Color::magenta());
}

// Only the registered manager clears the reference, so destroying an inert second one leaves the
// first in place.
void SectorManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}
