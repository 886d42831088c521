/*
 * Shared groundwork for the camera modes: binding to the scene, per-frame settings and
 * measurements around the followed point. Init must run before the other methods are useful, since
 * it fetches the camera, input and collision they read. GameUpdate then refreshes the marker and
 * applies the configuration each frame. `cameraTarget`, the look point, is what the zoom,
 * orthographic size and marker are measured from.
 */
#include "camera/CameraMode.h"

#include <cmath>

#include "camera/CameraCollision.h"
#include "camera/CameraManager.h"
#include "camera/Config.h"
#include "camera/InputManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/math/Maths.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

const char* Modes::Name(Type type) {
    switch (type) {
        case Type::ThirdPerson: return "ThirdPerson";
        case Type::ThirdPersonVehicle: return "ThirdPersonVehicle";
        case Type::RTS: return "RTS";
        case Type::RPG: return "RPG";
        case Type::LookAt: return "LookAt";
        case Type::Orbit: return "Orbit";
        case Type::Dead: return "Dead";
        case Type::FPS: return "FPS";
        case Type::Debug: return "Debug";
        case Type::None: return "None";
        case Type::Shop: return "Shop";
        case Type::Fly: return "Fly";
        case Type::ThirdPersonBig: return "ThirdPersonBig";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

void CameraMode::Init() {
    CameraManager* manager = CameraManager::Instance();
    ViewCamera = manager ? manager->ViewCamera.get() : platform::Camera::main();
    InputManager = ::InputManager::Instance();
    // A target already set on the mode wins; the manager's only fills a gap.
    if (!Target && manager) Target = manager->CameraTarget.get();
    if (Target && ViewCamera) {
        cameraTarget = Target->position();
        targetDistance = Vector3::Distance(ViewCamera->transform()->position(), cameraTarget);
    }
    collision = CameraCollision::Instance();
    // Lets a newly initialised mode log its first problem again.
    reported_ = false;
}

void CameraMode::SetCameraTarget(platform::Transform* target) { Target = target; }

void CameraMode::SetCameraConfigMode(const std::string& name) {
    if (config) config->SetCameraMode(name);
}

void CameraMode::GameUpdate() {
    // Developer switch between perspective and orthographic.
    if (platform::Application::isDebugBuild() && platform::Input::GetKeyDown(platform::KeyCode::O))
        EnableOrthoCamera(!IsOrthoCamera());
    UpdateTargetDummy();
    if (config) {
        config->EnableLiveGUI(EnableLiveGUI);
        config->AdvanceTransition();
        // Runs after the key check, so a configuration that defines this parameter overrides the
        // developer switch within the same frame.
        if (config->IsBool("Orthographic")) EnableOrthoCamera(config->GetBool("Orthographic"));
    }
}

void CameraMode::EnableCollision(bool on) {
    if (collision) collision->Enable(on);
}

void CameraMode::EnableOrthoCamera(bool on) {
    if (!ViewCamera) return;
    if (on) {
        // The configuration may ask for this every frame; returning early keeps the size chosen at
        // the moment of switching.
        if (ViewCamera->orthographic()) return;
        ViewCamera->set_orthographic(true);
        // Half the distance to the look point, so 10 units away gives a size of 5.
        ViewCamera->set_orthographicSize(0.5f * Vector3::Distance(ViewCamera->transform()->position(), cameraTarget));
    } else {
        ViewCamera->set_orthographic(false);
    }
}

bool CameraMode::IsOrthoCamera() const { return ViewCamera && ViewCamera->orthographic(); }

Vector3 CameraMode::GetTargetHeadPos() const {
    Vector3 base = Target ? Target->position() : cameraTarget;
    float offset = collision ? collision->GetHeadOffset() : 1.6f;
    if (InputManager) {
        const Input& crouch = InputManager->GetInput(InputType::Crouch);
        // The type is checked before the read because std::get throws when the variant holds
        // something else. Crouching replaces the collision's offset rather than adding to it.
        if (crouch.Valid && std::holds_alternative<bool>(crouch.Value) && std::get<bool>(crouch.Value)) offset = 1.2f;
    }
    return base + Vector3::up() * offset;
}

float CameraMode::GetZoomFactor() const {
    if (!ViewCamera) return 0.0f;
    float d = ViewCamera->orthographic() ? ViewCamera->orthographicSize()
                                         : Vector3::Distance(ViewCamera->transform()->position(), cameraTarget);
    // The logarithm makes the factor grow more slowly than the distance: 10 gives about 3.0 and
    // 100 about 17.8. Both branches meet at 1, and smaller values skip the formula, whose divisor
    // would reach zero near 0.37.
    return d > 1.0f ? d / (std::log(d) + 1.0f) : d;
}

void CameraMode::CreateTargetDummy() {
    platform::GameObject* dummy = platform::CreatePrimitive(platform::PrimitiveType::Sphere, "TargetDummy");
    // Removed at once so that the marker never takes part in physics or collision queries.
    if (auto* c = dummy->GetComponent<platform::Collider>()) platform::Object::DestroyImmediate(c);
    auto material = std::make_shared<platform::Material>(platform::Shader::Find("Diffuse"));
    material->set_color(platform::Color::red());
    dummy->GetComponent<platform::MeshRenderer>()->set_sharedMaterial(material);
    dummy->transform()->SetParent(transform(), false);
    dummy->SetActive(false);
    targetDummy = dummy;
}

void CameraMode::UpdateTargetDummy() {
    if (!targetDummy) return;
    targetDummy->SetActive(ShowTargetDummy);
    // Checked after SetActive, so that clearing the flag still hides the marker.
    if (!ShowTargetDummy || !ViewCamera) return;
    targetDummy->transform()->set_position(cameraTarget);
    // Scaling with distance keeps the marker about the same size on a perspective screen: 35 units
    // away gives 0.5. From 70 units on the scale stays at 1.
    float d = platform::Maths::Min(Vector3::Distance(ViewCamera->transform()->position(), cameraTarget), 70.0f) / 70.0f;
    targetDummy->transform()->set_localScale(Vector3::one() * d);
}

void CameraMode::ReportOnce(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    platform::Debug::LogError(message);
}
