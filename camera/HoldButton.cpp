/*
 * Passes pointer presses and releases to the handler, with held_ tying each release to an earlier
 * press so that a stray pointer-up changes nothing.
 */
#include "camera/HoldButton.h"

#include "camera/ButtonHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

void HoldButton::OnPointerDown(platform::PointerEventData&) {
    ButtonHandler* h = Handler.get();
    if (!h) return;
    held_ = true;
    switch (kind) {
        case Kind::Button: h->SetDownState(Name); break;
        case Kind::AxisPositive: h->SetAxisPositiveState(Name); break;
        case Kind::AxisNegative: h->SetAxisNegativeState(Name); break;
    }
}

void HoldButton::OnPointerUp(platform::PointerEventData&) {
    ButtonHandler* h = Handler.get();
    if (!h || !held_) return;
    held_ = false;
    if (kind == Kind::Button) h->SetUpState(Name);
    else h->SetAxisNeutralState(Name);
}

void HoldButton::OnDisable() {
    // A blank event will do, since OnPointerUp never reads its argument and returns early when
    // nothing is held.
    platform::PointerEventData none;
    OnPointerUp(none);
}
