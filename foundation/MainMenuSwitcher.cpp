/*
 * One random draw drives the sky objects and the light map set, so they change together.
 */
#include "foundation/MainMenuSwitcher.h"

#include "foundation/LightMapsManager.h"
#include "platform/math/Random.h"

void MainMenuSwitcher::Start() {
    auto* maps = GetComponent<LightMapsManager>();
    int count = maps ? static_cast<int>(maps->Infos.size()) : 0;
    Apply(platform::Random::Range(0, count));
}

void MainMenuSwitcher::Apply(int index) {
    // With more than two sets, a draw of 2 or above leaves the scene as it was.
    if (index != 0 && index != 1) return;
    const bool day = index == 1;
    if (Sun) Sun->set_enabled(day);
    if (Clouds) Clouds->SetActive(day);
    if (Stars) Stars->SetActive(!day);
    if (auto* maps = GetComponent<LightMapsManager>()) maps->Switch(index);
}
