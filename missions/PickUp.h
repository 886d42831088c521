#pragma once
// Pick-ups: small pooled world objects that the player takes.
#include <memory>
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class SlowUpdateProc;

namespace Game::PickUps {

class PickUp : public platform::GameBehaviour {
public:
    // The visible part, turned about its own vertical axis every frame.
    platform::Ref<platform::GameObject> RotateCenter;

    PickUp();
    PickUp(const PickUp& other);
    ~PickUp() override;

    // Applies the kind's effect; the base is the common end of every take.
    virtual void TakePickUp();
    // Back to the pool; destroyed when the pool does not know it.
    void ReturnPickup();

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void SectorCheck();
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
};

class CollectionPickup : public PickUp {
public:
    enum class CollectionTypes { Umbrel = 0, Corliss = 1, Ovalier = 2 };

    CollectionTypes CollectionType = CollectionTypes::Umbrel;
    // Display name of the set; empty means the enumeration name.
    std::string m_ShowedName;
};

}  // namespace Game::PickUps
