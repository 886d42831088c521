#pragma once
// The square grid of sectors on the ground plane and the set of them kept active around the viewer.
#include <memory>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class SlowUpdateProc;

class SectorManager : public platform::GameBehaviour {
public:
    // Receives the sector numbers that changed state.
    using SectorStatusChange = platform::Delegate<void(const std::vector<int>&)>;

    static constexpr float VelocityEpsilon = 0.1f;
    static constexpr float ExtraSectorsAtVelocity = 15.0f;

    float SectorUpdateTime = 2.0f;
    float SectorUpdateTimeSpeedFactor = 0.2f;
    float SectorSize = 100.0f;
    int SectorLineCount = 10;
    bool IsDebug = false;

    SectorManager();
    ~SectorManager() override;

    // The registered manager; throws when none has registered.
    static SectorManager* Instance();
    // The registered manager or null, for callers that may run without a grid.
    static SectorManager* InstanceOrNull();

    int GetSector(const platform::Vector3& position) const;
    bool IsInActiveSector(const platform::Vector3& position) const;
    // Active sectors followed by the viewer's sector.
    std::vector<int> GetAllActiveSectors() const;
    // Appends to the caller's list without clearing it.
    void GetAllActiveSectorsNonAlloc(std::vector<int>& list) const;
    std::vector<int> GetAroundSectors(int sector) const;
    void GetSectorCoords(int sector, int& x, int& z) const;
    int SectorByCoords(int x, int z) const;
    float DistanceInSectors(int sector1, int sector2) const;
    platform::Vector3 GetSectorCenter(int sector) const;
    platform::Vector3 StartPoint() const;
    platform::Vector3 EndPoint() const;
    float SectorCount() const { return static_cast<float>(SectorLineCount) * static_cast<float>(SectorLineCount); }
    float DynamicSectorSize() const { return IsExtraSectors() ? SectorSize * 2.0f : SectorSize; }
    bool IsExtraSectors() const;
    platform::Vector3 DynamicWorldCenter() const;

    void AddOnActivateListener(SectorStatusChange callback);
    void AddOnDeactivateListener(SectorStatusChange callback);

    // Read-only views for the summary, the development view and tests.
    int ViewerSector() const { return viewerSector; }
    const std::vector<int>& ActiveSectors() const { return activeSectors; }
    int ActiveSectorCount() const { return static_cast<int>(activeSectors.size()); }
    float CurrentUpdatePeriod() const;
    platform::Vector3 DynamicCenterVelocity() const { return dynamicCenterVelocity; }
    const std::vector<int>& DebugActiveSectors() const { return debugActiveSectors; }
    const std::vector<int>& DebugDeactiveSectors() const { return debugDeactiveSectors; }

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void SectorStatusUpdate();
    platform::Transform* Viewer();
    void AppendAround(int sector, std::vector<int>& out) const;
    void DrawDevelopmentView() const;
    void RebuildActiveMask();

    static platform::Ref<SectorManager> instance;

    platform::Event<const std::vector<int>&> activateSectors;
    platform::Event<const std::vector<int>&> deactivateSectors;
    std::unique_ptr<SlowUpdateProc> sectorUpdateProc;
    platform::Ref<platform::Transform> dynamicWorldCenter;
    int viewerSector = -1;
    std::vector<int> activeSectors;
    // One flag per sector mirroring activeSectors, for the constant-time membership test.
    std::vector<unsigned char> activeMask;
    std::vector<int> debugActiveSectors;
    std::vector<int> debugDeactiveSectors;
    platform::Vector3 dynamicCenterVelocity = platform::Vector3::zero();
    platform::Vector3 dynamicWorldCenterOld = platform::Vector3::zero();

    // Reused by every update so that it makes no new arrays once warmed up.
    std::vector<int> newSet;
    std::vector<int> activated;
    std::vector<int> deactivated;
};
