/*
 * Builds the car's lamps from boxes and light components, then drives them each frame from two
 * conditions, night and braking. Build makes one material for the head lenses and one for the tail
 * lenses, a spot beam per side and a single red point light at the back, and keeps references to
 * them. Update takes the night flag from the trip and the brake state from the vehicle, then sets
 * lights and lens emission together so that they agree.
 */
#include "game/trip/CarLights.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/VehicleController.h"
#include "game/trip/GameManager.h"

namespace torvan {
namespace {

const Color kHeadLensOff{0.75f, 0.75f, 0.7f, 1};
const Color kHeadGlow{1.0f, 0.96f, 0.85f, 1};
const Color kTailLensOff{0.35f, 0.03f, 0.03f, 1};
const Color kTailGlow{0.75f, 0.04f, 0.02f, 1};
const Color kBrakeGlow{1.0f, 0.08f, 0.04f, 1};
// The tail lights' glow on the road, by night and while braking.
constexpr float kTailIntensity = 1.2f;
constexpr float kBrakeIntensity = 2.5f;

GameObject* Lens(Scene& scene, GameObject* body, const char* name, const Vector3& at, const Vector3& size,
                 const std::shared_ptr<Material>& material) {
    GameObject* o = scene.CreateGameObject(name);
    o->transform()->SetParent(body->transform(), false);
    o->transform()->SetLocalPosition(at);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Box(size);
    // Both lenses of a pair share one material, so a single emission write in Update changes left
    // and right together.
    r->SetSharedMaterial(material);
    return o;
}

}  // namespace

CarLights* CarLights::Build(Scene& scene, GameObject* body, const Vector3& bodySize) {
    auto* lights = body->AddComponent<CarLights>();
    lights->headLens = std::make_shared<Material>("Standard", "HeadlightLens");
    lights->headLens->SetColor(kHeadLensOff);
    lights->tailLens = std::make_shared<Material>("Standard", "TailLightLens");
    lights->tailLens->SetColor(kTailLensOff);
    // Positions are local to the body's centre. A body 2 m wide and 4 m long puts the lamps at x =
    // ±0.7 and its front face at z = 2.
    const float front = bodySize.z * 0.5f, x = bodySize.x * 0.5f - 0.3f, y = bodySize.y * 0.1f;
    for (float side : {-1.0f, 1.0f}) {
        // Just proud of the body's faces, so they never fight it for the same depth.
        Lens(scene, body, "Headlight", Vector3(side * x, y, front + 0.01f), Vector3(0.36f, 0.16f, 0.04f),
             lights->headLens);
        Lens(scene, body, "TailLight", Vector3(side * x, y + 0.05f, -front - 0.01f), Vector3(0.36f, 0.12f, 0.04f),
             lights->tailLens);
        // Dipped a little, so the beams fall on the road ahead instead of into the distance.
        GameObject* head = scene.CreateGameObject("HeadlightBeam");
        head->transform()->SetParent(body->transform(), false);
        head->transform()->SetLocalPosition(Vector3(side * x, y, front + 0.05f));
        head->transform()->SetLocalEulerAngles(Vector3(7, side * 2, 0));
        auto* spot = head->AddComponent<Light>();
        spot->type = LightType::Spot;
        spot->color = kHeadGlow;
        spot->intensity = 14;
        spot->range = 50;
        spot->spotAngle = 70;
        // Starts off to match lightsOn, which is false by default; Update switches it when the two
        // differ.
        spot->SetEnabled(false);
        lights->headlights.emplace_back(spot);
    }
    GameObject* tail = scene.CreateGameObject("TailLightGlow");
    tail->transform()->SetParent(body->transform(), false);
    // One light on the centre line, 0.4 m behind the rear face, serves both tail lenses.
    tail->transform()->SetLocalPosition(Vector3(0, y, -front - 0.4f));
    auto* glow = tail->AddComponent<Light>();
    glow->type = LightType::Point;
    glow->color = Color(1, 0.1f, 0.05f, 1);
    glow->intensity = kTailIntensity;
    glow->range = 6;
    glow->SetEnabled(false);
    lights->tailLights.emplace_back(glow);
    // Looked up once from the topmost parent, so the body must already be attached to the car when
    // Build runs. If nothing is found, braking() stays false and the lamps follow the night alone.
    lights->vehicle = body->transform()->root()->gameObject()->GetComponent<VehicleController>();
    return lights;
}

bool CarLights::braking() const {
    const VehicleController* car = vehicle.Get();
    // Brake input up to and including 0.1 does not count as braking, nor does any input while the
    // car cannot be controlled.
    return car && car->canControl && car->brakeInput > 0.1f;
}

void CarLights::Update() {
    // Without a trip, lightsOn keeps whatever value it was last given.
    if (const GameManager* gm = GameManager::Instance.Get()) lightsOn = gm->IsNightMode;
    const bool brake = braking();
    const LightRenderMode mode = VehicleController::vertexLights ? LightRenderMode::ForceVertex : LightRenderMode::Auto;
    for (const Ref<Light>& ref : headlights) {
        if (Light* l = ref.Get()) {
            l->renderMode = mode;
            if (l->enabled() != lightsOn) l->SetEnabled(lightsOn);
        }
    }
    for (const Ref<Light>& ref : tailLights) {
        if (Light* l = ref.Get()) {
            l->renderMode = mode;
            // Brightness follows the brake even at night, when the light is already on: 1.2 rises
            // to 2.5 and drops back on release.
            l->intensity = brake ? kBrakeIntensity : kTailIntensity;
            if (l->enabled() != (lightsOn || brake)) l->SetEnabled(lightsOn || brake);
        }
    }
    if (headLens) headLens->SetColor("_EmissionColor", lightsOn ? kHeadGlow : Color::black());
    // Braking takes priority over night: braking gives the brake glow by day or night, night alone
    // the dimmer tail glow, and neither gives black, which means no emission.
    if (tailLens) tailLens->SetColor("_EmissionColor", brake ? kBrakeGlow : lightsOn ? kTailGlow : Color::black());
}

}  // namespace torvan
