/*
 * Files each listed object under the sector it stands in at start, then switches whole sectors of
 * objects as the grid reports changes. Positions are read only once, so an object that moves later
 * still follows its first sector. Start() needs a registered SectorManager, since
 * SectorManager::Instance() throws without one, and it empties ObjectsToManage after building the
 * map. UpdateObjects() is the separate tool that fills that list from the scene, and it has to run
 * before Start() for its additions to be managed.
 */
#include "foundation/StashManager.h"

#include <algorithm>
#include <string>

#include "foundation/ObjectRespawner.h"
#include "foundation/SectorManager.h"
#include "platform/core/Log.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"

using platform::GameObject;
using platform::Ref;

Ref<StashManager> StashManager::instance;

namespace {

// Component kinds of other subsystems are matched by their registered names, so the tool needs
// no compile-time link to them and finds nothing for a kind that is not built in.
int CountComponentsOfType(const GameObject* go, const platform::TypeInfo* type) {
    int n = 0;
    if (!type) return 0;
    for (int i = 0; i < go->componentCount(); ++i) {
        const platform::TypeInfo* t = platform::TypeRegistry::OfObject(*go->GetComponentAtIndex(i));
        if (t && t->IsSubclassOf(type)) ++n;
    }
    return n;
}

void CollectProps(GameObject* go, const platform::TypeInfo* type, std::vector<GameObject*>& out, int& found) {
    int n = CountComponentsOfType(go, type);
    // An object is pushed once per matching component, so one with two of them appears twice here
    // and raises the found count by 2. UpdateObjects() later lists it only once.
    for (int i = 0; i < n; ++i) out.push_back(go);
    found += n;
    for (platform::Transform* child : go->transform()->children()) CollectProps(child->gameObject(), type, out, found);
}

}  // namespace

StashManager* StashManager::Instance() {
    // Covers calls made before Awake() has registered the manager, as well as those made after the
    // registered one is gone.
    if (!instance) instance = platform::FindObjectOfType<StashManager>();
    return instance.get();
}

void StashManager::Awake() {
    // The first manager to wake keeps the role; a later one does not replace it.
    if (!instance) instance = this;
}

void StashManager::OnDestroy() {
    // Only the registered manager clears the reference, so destroying a spare one leaves the real
    // one reachable.
    if (instance.get() == this) instance = nullptr;
}

void StashManager::Start() {
    SectorManager* sectors = SectorManager::Instance();
    std::vector<int> active = sectors->GetAllActiveSectors();
    for (const Ref<GameObject>& link : ObjectsToManage) {
        GameObject* go = link.get();
        // Links that are empty or whose object is gone are dropped here and never reach the map.
        if (!go) continue;
        int sector = sectors->GetSector(go->transform()->position());
        objectsMap[sector].push_back(link);
        // The starting state is set by hand because the listeners added below hear only about
        // sectors that change; without this, objects in sectors that are already inactive would
        // stay switched on.
        go->SetActive(std::find(active.begin(), active.end(), sector) != active.end());
    }
    // The grid outlives no scene object of ours for sure, so the listeners check that we still exist.
    Ref<StashManager> self(this);
    sectors->AddOnActivateListener(SectorManager::SectorStatusChange([self](const std::vector<int>& s) {
        if (StashManager* m = self.get()) m->SectorsToUnstash(s);
    }));
    sectors->AddOnDeactivateListener(SectorManager::SectorStatusChange([self](const std::vector<int>& s) {
        if (StashManager* m = self.get()) m->SectorsToStash(s);
    }));
    // The map now holds the links. Clearing alone would keep the vector's memory, so the shrink
    // asks for it to be given back.
    ObjectsToManage.clear();
    ObjectsToManage.shrink_to_fit();
}

void StashManager::SectorsToUnstash(const std::vector<int>& sectors) { ToggleSectorsObjects(sectors, true); }

void StashManager::SectorsToStash(const std::vector<int>& sectors) { ToggleSectorsObjects(sectors, false); }

void StashManager::ToggleSectorsObjects(const std::vector<int>& sectors, bool on) {
    for (int sector : sectors) {
        auto it = objectsMap.find(sector);
        // A sector without managed objects has no entry. Using find instead of indexing keeps such
        // sectors from adding empty entries to the map.
        if (it == objectsMap.end()) continue;
        for (const Ref<GameObject>& link : it->second)
            if (GameObject* go = link.get()) go->SetActive(on);
    }
}

const std::vector<Ref<GameObject>>* StashManager::ObjectsOfSector(int sector) const {
    auto it = objectsMap.find(sector);
    // The pointer refers to the map's own list, so it must not be kept beyond this manager's life.
    return it == objectsMap.end() ? nullptr : &it->second;
}

int StashManager::UpdateObjects() {
    std::vector<GameObject*> collected;
    int propsFound = 0;
    if (GameObject* root = RootCity.get())
        CollectProps(root, platform::TypeRegistry::FindByName("PseudoDynamicObject"), collected, propsFound);

    const platform::TypeInfo* trafficLight = platform::TypeRegistry::FindByName("Game.Traffic.TrafficLight");
    const platform::TypeInfo* effectArea = platform::TypeRegistry::FindByName("EffectArea");
    platform::Scene own = gameObject()->scene();
    std::vector<GameObject*> respawners, lights, areas;
    for (GameObject* go : platform::Engine::Instance().AllObjects()) {
        // Dead objects, templates and objects of other loaded scenes are left out; only this
        // manager's own scene counts.
        if (!platform::IsAlive(go) || go->isTemplate() || !(go->scene() == own)) continue;
        // Stashed objects may be switched off while the tool runs; they still count.
        std::vector<ObjectRespawner*> rs;
        go->GetComponents(rs);
        for (size_t i = 0; i < rs.size(); ++i) respawners.push_back(go);
        for (int i = CountComponentsOfType(go, trafficLight); i > 0; --i) lights.push_back(go);
        for (int i = CountComponentsOfType(go, effectArea); i > 0; --i) areas.push_back(go);
    }
    collected.insert(collected.end(), respawners.begin(), respawners.end());
    collected.insert(collected.end(), lights.begin(), lights.end());
    collected.insert(collected.end(), areas.begin(), areas.end());

    std::vector<Ref<GameObject>> result;
    // Live links keep their order and dead ones are dropped. New objects follow as props,
    // respawners, lights, then areas.
    for (const Ref<GameObject>& link : ObjectsToManage)
        if (link) result.push_back(link);
    int added = 0;
    for (GameObject* go : collected) {
        // The search covers entries added earlier in this same loop, so an object collected twice,
        // say as a respawner and as an effect area, is added and counted once.
        bool listed = std::any_of(result.begin(), result.end(), [&](const Ref<GameObject>& r) { return r.get() == go; });
        if (listed) continue;
        result.emplace_back(go);
        ++added;
    }
    ObjectsToManage = std::move(result);
    // The first number counts additions of all four kinds, the second only the props found under
    // RootCity, so the first can be larger.
    platform::Debug::Log("Added " + std::to_string(added) + "/" + std::to_string(propsFound) +
                         " Managing objects found. \nManaging objects: " + std::to_string(ObjectsToManage.size()));
    return added;
}

int StashHelper::UpdateObjects() {
    // Looks only on this object itself, so without a StashManager beside it the tool does nothing
    // and returns 0.
    StashManager* manager = GetComponent<StashManager>();
    return manager ? manager->UpdateObjects() : 0;
}
