/*
 * Turns weighted template lists into random picks for the traffic. `Normalize` brings a list to
 * percentages, the two averaging functions merge several lists into one normalised result, and
 * `GetRandomPrefab` draws from whatever weights a list holds, normalised or not.
 * `VehicleDriversWeight` uses that draw to find a driver for a car, while car lists pick evenly
 * and the police lists go by star count. The rest describes these types and their fields to the
 * type system.
 */
#include "npc/traffic/PrefabDistribution.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "foundation/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/math/Random.h"
#include "platform/scene/SceneLinks.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Traffic {

platform::TypeInfo& DescribeType(platform::TypeTag<Chance>) {
    return platform::TypeBuilder<Chance>("Game.Traffic.PrefabDistribution+Chance")
        .Field("Prefab", &Chance::Prefab)
        .Field("Percent", &Chance::Percent)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<PrefabDistribution>) {
    return platform::TypeBuilder<PrefabDistribution>("Game.Traffic.PrefabDistribution")
        .Field("Chances", &PrefabDistribution::Chances)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<CarList>) {
    return platform::TypeBuilder<CarList>("CarList")
.Field("m_Details", &CarList::m_Details).Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<SpawnVehicleList>) {
    return platform::TypeBuilder<SpawnVehicleList>("SpawnVehicleList")
        .Field("m_AutoPilotPrefab", &SpawnVehicleList::m_AutoPilotPrefab)
        .Field("m_VehicleList", &SpawnVehicleList::m_VehicleList)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<CopsSpawnLists>) {
    return platform::TypeBuilder<CopsSpawnLists>("CopsSpawnLists").Field("m_Details", &CopsSpawnLists::m_Details).Info();
}

float PrefabDistribution::Total() const {
    float total = 0.0f;
    for (const Chance& c : Chances) total += c.Percent;
    return total;
}

PrefabDistribution& PrefabDistribution::Normalize() {
    const double total = Total();
    // The negated test turns away a NaN total along with zero and negative ones.
    if (!(total > 0.0) || !std::isfinite(total)) return *this;
    for (Chance& c : Chances) {
        // Two decimals, halves to the even neighbour (the default rounding mode).
        double percent = 100.0 * static_cast<double>(c.Percent) / total;
        // Rounding can leave the sum off 100: weights 1, 1, 1 become 33.33 each, 99.99 together,
        // so a draw has to run up to `Total()`.
        c.Percent = static_cast<float>(std::nearbyint(percent * 100.0) / 100.0);
    }
    return *this;
}

// Adds up raw weights per template, so a list with bigger numbers counts for more: A 1 merged with
// B 3 gives A 25 and B 75. Null lists are skipped, and templates keep the order in which they
// first appear.
PrefabDistribution PrefabDistribution::AverageDistribution(const std::vector<const PrefabDistribution*>& list) {
    PrefabDistribution result;
    for (const PrefabDistribution* d : list) {
        if (!d) continue;
        for (const Chance& c : d->Chances) {
            auto same = std::find_if(result.Chances.begin(), result.Chances.end(),
                                     [&](const Chance& r) { return r.Prefab.get() == c.Prefab.get(); });
            if (same != result.Chances.end())
                same->Percent += c.Percent;
            else
                result.Chances.push_back(c);
        }
    }
    return result.Normalize();
}

PrefabDistribution PrefabDistribution::AverageDistanceDistribution(
    const std::vector<std::pair<const PrefabDistribution*, float>>& map) {
    // A distance of nothing would weigh infinitely: it counts as very near instead.
    auto near = [](float d) { return std::max(d, 1e-3f); };
    double s = 0.0;
    // A null list still adds its inverse distance here but brings no weights; the closing
    // `Normalize` spreads its part over the others.
    for (const auto& [d, distance] : map) s += 1.0 / near(distance);
    std::vector<PrefabDistribution> copies;
    copies.reserve(map.size());
    for (const auto& [d, distance] : map) {
        PrefabDistribution copy;
        if (d) copy.Chances = d->Chances;
        copy.Normalize();
        for (Chance& c : copy.Chances) {
            // Distances 10 and 30 give s = 0.1333, so an entry of 100 percent becomes 75 in the
            // nearer list and 25 in the farther.
            double share = (c.Percent / s) * (1.0 / near(distance));
            // Entries under a tenth of a percent drop to zero weight but stay in the list.
            c.Percent = share < 0.1 ? 0.0f : static_cast<float>(share);
        }
        copies.push_back(std::move(copy));
    }
    std::vector<const PrefabDistribution*> pointers;
    for (const PrefabDistribution& c : copies) pointers.push_back(&c);
    return AverageDistribution(pointers).Normalize();
}

platform::GameObject* PrefabDistribution::GetRandomPrefab() const {
    if (Chances.empty()) return nullptr;
    float r = platform::Random::Range(0.0f, Total());
    float running = 0.0f;
    for (const Chance& c : Chances) {
        // With weights 20, 30, 50 and r = 45 the first bound, 20, fails and the second, 50, takes
        // it. The strict comparison keeps a zero-weight entry from being drawn here.
        if (r < running + c.Percent) return c.Prefab.get();
        running += c.Percent;
    }
    // Reached when all weights are zero or r is not below the running sum; the last template then
    // wins whatever its weight.
    return Chances.back().Prefab.get();
}

std::string PrefabDistribution::GetStatusForLog() const {
    std::string out;
    for (const Chance& c : Chances) {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%g", static_cast<double>(c.Percent));
        out += std::string(percent) + "% - " + (c.Prefab ? c.Prefab->name() : std::string("null")) + "\n";
    }
    return out;
}

DrivableVehicle* CarList::GetRandomVehicle() const {
    if (m_Details.empty()) return nullptr;
    return m_Details[static_cast<size_t>(platform::Random::Range(0, Count()))].get();
}

const SpawnVehicleList* CopsSpawnLists::GetListByStar(int starCount) const {
    if (m_Details.empty()) return nullptr;
    // The empty check must come first, since `std::clamp` needs a lower bound no higher than the
    // upper. With three lists, 0 and 1 stars give index 0, 2 give 1, and 5 give 2.
    int i = std::clamp(starCount - 1, 0, static_cast<int>(m_Details.size()) - 1);
    return &m_Details[static_cast<size_t>(i)];
}

void CivilianWeightObject::Describe() {
    platform::TypeBuilder<CivilianWeightObject>("Game.Traffic.CivilianWeightObject")
        .Base<platform::GameBehaviour>()
        .Field("IsDebug", &CivilianWeightObject::IsDebug)
        .Field("Distribution", &CivilianWeightObject::Distribution);
}

platform::TypeInfo& DescribeType(platform::TypeTag<VehicleDriversWeight::VehicleDistribution>) {
    return platform::TypeBuilder<VehicleDriversWeight::VehicleDistribution>("Game.Traffic.VehicleDriversWeight+VehicleDistribution")
        .Field("Vehicle", &VehicleDriversWeight::VehicleDistribution::Vehicle)
        .Field("Distribution", &VehicleDriversWeight::VehicleDistribution::Distribution)
        .Info();
}

Game::Vehicle::DummyDriver* VehicleDriversWeight::GetVehicleDriver(const DrivableVehicle* vehicle) const {
    for (const VehicleDistribution& entry : VehicleDistributions) {
        // Matched by address, so a spawned copy of the template finds no entry. The null test
        // keeps a missing vehicle from matching an entry whose own `Vehicle` is empty.
        if (!vehicle || entry.Vehicle.get() != vehicle) continue;
        platform::GameObject* drawn = entry.Distribution.GetRandomPrefab();
        if (auto* driver = drawn ? drawn->GetComponent<Game::Vehicle::DummyDriver>() : nullptr) return driver;
        // The first entry for the car decides; later ones for the same car are not tried.
        break;
    }
    if (Game::Managers::GameManager::ShowDebugs)
        platform::Debug::Log("Driver for '" + (vehicle ? vehicle->gameObject()->name() : std::string("null")) + "' not find");
    return DefaultDriver.get();
}

void VehicleDriversWeight::Describe() {
    platform::TypeBuilder<VehicleDriversWeight>("Game.Traffic.VehicleDriversWeight")
        .Base<platform::GameBehaviour>()
        .Field("DefaultDriver", &VehicleDriversWeight::DefaultDriver)
        .Field("VehicleDistributions", &VehicleDriversWeight::VehicleDistributions);
}

void DescribeSpawnDistributionTypes() {
    CivilianWeightObject::Describe();
    VehicleDriversWeight::Describe();
}

}  // namespace Game::Traffic
