/*
 * Each enabling schedules Delay by its name, so renaming that method means changing the string
 * too.
 */
#include "foundation/DisableWithTime.h"

#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"

void BackToParent::SetParent() {
    platform::Transform* t = transform();
    t->SetParent(parentTran.get(), true);
    // Set after the parenting, because a local position is measured from the parent.
    t->set_localPosition(platform::Vector3::zero());
}

void DisableWithTime::OnEnable() { Invoke("Delay", time); }

void DisableWithTime::Delay() {
    if (BackToParent* back = GetComponent<BackToParent>()) back->SetParent();
    gameObject()->SetActive(false);
}
