#pragma once
// Switches a fixed list of scene objects on and off with the state of their sector.
#include <unordered_map>
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class StashManager : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> RootCity;
    std::vector<platform::Ref<platform::GameObject>> ObjectsToManage;

    // The registered manager, else the one in the scene; null when there is none.
    static StashManager* Instance();

    void SectorsToUnstash(const std::vector<int>& sectors);
    void SectorsToStash(const std::vector<int>& sectors);
    void ToggleSectorsObjects(const std::vector<int>& sectors, bool on);

    // Editor tool: adds the props under RootCity and the scene's respawners, traffic lights and
    // effect areas that are not listed yet. Returns the number added.
    int UpdateObjects();

    // Managed objects by sector (-1 for those off the grid), for tests and tools.
    const std::vector<platform::Ref<platform::GameObject>>* ObjectsOfSector(int sector) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static platform::Ref<StashManager> instance;
    std::unordered_map<int, std::vector<platform::Ref<platform::GameObject>>> objectsMap;
};

// Sits next to the StashManager; offers the editor tool only.
class StashHelper : public platform::GameBehaviour {
public:
    int UpdateObjects();
};
