/*
 * Runs the drilling as a repeating timer: SHowSparks swaps the prompt objects for the drill and
 * its display, and startTimer fills the image until it is full, then cancels itself and reveals
 * the cash.
 */
#include "foundation/ATMLoot.h"

#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Transform.h"

namespace {
void Show(platform::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void ATMLoot::SHowSparks() {
    Show(ShootATM.get(), false);
    Show(ATMPoint.get(), false);
    Show(DrillParticle.get(), true);
    Show(drillingUI.get(), true);
    InvokeRepeating("startTimer", 0.01f, 0.01f);
}

void ATMLoot::startTimer() {
    platform::Image* slider = ImageSlider.get();
    if (slider && slider->fillAmount() < 1.0f) {
        // The fill is the only progress counter: 0.001 a tick needs about 1000 ticks, 0.01 seconds
        // apart. Without an image the first tick already finishes the drilling.
        slider->set_fillAmount(slider->fillAmount() + 0.001f);
        return;
    }
    if (slider) {
        slider->set_fillAmount(0.0f);
        slider->gameObject()->SetActive(false);
    }
    CancelInvoke("startTimer");
    Show(collectCash.get(), true);
    Show(AtmCash.get(), true);
    Show(DrillParticle.get(), false);
    if (!isBottom) {
        Show(drillingUI.get(), false);
        return;
    }
    if (auto* box = GetComponent<platform::BoxCollider>()) box->set_enabled(false);
    // The stored quaternion (0, 90, 0, 0) normalised: a half turn about the vertical axis.
    transform()->set_rotation(platform::Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    Show(drillingUI.get(), false);
}
