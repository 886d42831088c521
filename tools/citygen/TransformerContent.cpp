/*
 * Builds four templates around a car that is also a robot: the model that plays the change, and
 * three cars in the same livery. Each car starts as an ordinary car template, is repainted, and
 * then gets the component its role needs, if any. The traffic and parked cars look up hand-written
 * robot templates by name, so those have to be loaded beforehand.
 */
#include "tools/citygen/TransformerContent.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "tools/animgen/TransformationPieces.h"
#include "tools/citygen/VehicleContent.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/ParkedTransformer.h"
#include "vehicles/Transformer.h"

namespace citygen {

using namespace platform;

namespace {

// Yellow with two black stripes over the roof: a car that is a robot reads apart from the traffic.
GameObject* RobotLivery(GameObject* car) {
    // Turns tuning off and empties the paint list, so the car keeps its yellow. The renderers must
    // be repainted before their list is cleared, or the loop would find none. A car without a
    // "Model" child is painted but gets no stripes.
    auto* body = car->GetComponent<Game::Vehicle::DrivableCar>();
    body->Tuning = false;
    body->BodyMaterials.clear();
    for (auto& r : body->BodyRenderers)
        if (r) r->set_sharedMaterial(Mat("RobotCarPaint"));
    body->BodyRenderers.clear();
    if (Transform* model = car->transform()->Find("Model"))
        for (float x : {-0.25f, 0.25f}) {
            // Stripes centred at 0.25 either side and 0.18 wide cover 0.16 to 0.34, leaving a gap
            // of 0.32 between them.
            Shape(model->gameObject(), "RoofStripe", "Cube", "CarTrim", Vector3(x, 1.485f, -0.55f), Vector3(0.18f, 0.012f, 1.42f));
            Shape(model->gameObject(), "BonnetStripe", "Cube", "CarTrim", Vector3(x, 1.0f, 1.35f), Vector3(0.18f, 0.012f, 1.5f));
        }
    return car;
}

GameObject* MakeTransformationModel() {
    GameObject* model = GameObject::CreateTemplate(kTransformationModelTemplate);
    auto* animator = model->AddComponent<Animator>();
    animator->set_controllerFile(std::string("Animation/Controllers/") + transformation::kController + ".controller.json");
    for (const transformation::Piece& p : transformation::kPieces) {
        // Pieces are placed in their robot pose, so the model stands as a robot until the animator
        // moves it.
        const auto& at = p.robot;
        Shape(model, p.name, p.mesh, p.material, Vector3(at.pos[0], at.pos[1], at.pos[2]), Vector3(at.size[0], at.size[1], at.size[2]),
              Vector3(at.euler[0], at.euler[1], at.euler[2]));
    }
    return model;
}

}  // namespace

void GenerateTransformerTemplates(CityOutput& out) {
    Register(out, MakeTransformationModel());
    Register(out, RobotLivery(MakeCarTemplate(kRobotCarTemplate, true)));
    GameObject* traffic = RobotLivery(MakeCarTemplate(kTransformerCarTemplate, false));
    // Added before Register, so that the template is complete when it is registered.
    traffic->AddComponent<CarTransformer>()->NPCRobotPrefab = SceneFile::FindTemplate(kRobotNpcTemplate);
    Register(out, traffic);
    GameObject* parked = RobotLivery(MakeCarTemplate(kParkedRobotCarTemplate, true));
    parked->AddComponent<Game::Vehicle::ParkedTransformer>()->PlayerPrefab = SceneFile::FindTemplate(kRobotPlayerTemplate);
    Register(out, parked);
}

}  // namespace citygen
