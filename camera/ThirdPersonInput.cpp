/*
 * Fills the input slots that the camera modes read, combining on-screen controls with mouse and
 * keyboard. UpdateInput writes the rotation, the reset flag and the filtered move vector, then
 * walks a table for the remaining buttons. Rotate and Move must stay Vector2 values and buttons
 * bool, because the camera's readers reject a slot of another type.
 */
#include "camera/ThirdPersonInput.h"

#include <limits>

#include "camera/Controls.h"
#include "camera/CursorLocking.h"
#include "platform/input/Input.h"

using platform::KeyCode;
using platform::Vector2;

namespace {

// One button slot with its two sources; either one is enough to set it.
struct ButtonRow {
    InputType slot;
    const char* name;
    KeyCode key;  // None: no key fallback
};

// Written in this order.
constexpr ButtonRow kButtons[] = {
    {InputType::Aim, ThirdPersonInput::AimName, KeyCode::None},
    {InputType::Fire, ThirdPersonInput::FireName, KeyCode::None},
    {InputType::Crouch, ThirdPersonInput::CrouchName, KeyCode::C},
    {InputType::Walk, ThirdPersonInput::WalkName, KeyCode::None},
    {InputType::Jump, ThirdPersonInput::JumpName, KeyCode::Space},
    {InputType::Sprint, ThirdPersonInput::SprintName, KeyCode::LeftShift},
    {InputType::MeleeArm, ThirdPersonInput::JabName, KeyCode::Keypad1},
    {InputType::MeleeFoot, ThirdPersonInput::CrossName, KeyCode::Keypad2},
    {InputType::ShootRope, ThirdPersonInput::ShootRopeName, KeyCode::Q},
    {InputType::Fly, ThirdPersonInput::FlyName, KeyCode::V},
    {InputType::Action, ThirdPersonInput::ActionName, KeyCode::F},
    {InputType::Laser, ThirdPersonInput::LaserName, KeyCode::L},
    {InputType::Flame, ThirdPersonInput::FlameName, KeyCode::X},
    {InputType::Webthrow, ThirdPersonInput::WebthrowName, KeyCode::B},
    {InputType::Ballonthrow, ThirdPersonInput::BallonthrowName, KeyCode::N},
    {InputType::Bubblethrow, ThirdPersonInput::BubblethrowName, KeyCode::M},
};

}  // namespace

void ThirdPersonInput::UpdateInput(InputArray& inputs) {
    Vector2 rotate(Controls::GetAxis(HorizontalRName), Controls::GetAxis(VerticalRName));
    // Written before the mouse test, so the slot still gets the stick's value, zero included, when
    // the mouse is not used.
    SetInput(inputs, InputType::Rotate, rotate);
    // The mouse turns the camera only while the stick is exactly still and the cursor is held by the game.
    if (rotate.sqrMagnitude() < std::numeric_limits<float>::denorm_min() && CursorLocking::IsLocked()) {
        SetInput(inputs, InputType::Rotate, Vector2(Controls::GetAxis(MouseXName), Controls::GetAxis(MouseYName)));
    }

    SetInput(inputs, InputType::Reset, Controls::GetButton(ResetName));

    // The sum is not limited here: a stick at 0.6 plus a key axis at 1 gives 1.6.
    Vector2 move(Controls::GetAxis(HorizontalName) + platform::Input::GetAxis("Horizontal"),
                 Controls::GetAxis(VerticalName) + platform::Input::GetAxis("Vertical"));
    // The sample goes in first so that the value read next includes this frame's movement.
    padFilter.AddSample(move);
    SetInput(inputs, InputType::Move, padFilter.value);

    for (const ButtonRow& b : kButtons) {
        // The None test comes first, so GetKey is never asked about a row without a key.
        bool held = Controls::GetButton(b.name) || (b.key != KeyCode::None && platform::Input::GetKey(b.key));
        SetInput(inputs, b.slot, held);
    }
}
