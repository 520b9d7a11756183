/*
 * Turns a chosen colour set into renderer colours. Awake parses the scene's name rules;
 * SetLevelColors then fills the shared materials and calls PaintScene, which copies those colours
 * onto renderers, first through ColorSlot components and then by object name. A ColorSlot that
 * wakes later pulls its colour from the same materials. Because colours are copied, a change to a
 * shared material reaches a renderer only when it is painted again, and name rules take effect
 * only in a PaintScene that runs after Awake.
 */
#include "game/cosmetics/ColorManager.h"

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/render/RenderView.h"
#include "engine/scene/ComponentRegistry.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(ColorManager, "ColorManager",
    field(&ColorManager::makeGreenAllScene, "makeGreenAllScene"),
    field(&ColorManager::mainCamera, "mainCamera"),
    field(&ColorManager::NameRules, "NameRules"))

EVADE_REGISTER_COMPONENT(ColorSlot, "ColorSlot",
    field(&ColorSlot::Material, "Material", Tolvar::Core::EnumTable<SharedMaterial>()))

void ColorManager::Awake() {
    if (!mainCamera) mainCamera.Reset(Engine::Camera::main());
    rules_.clear();
    for (const std::string& rule : NameRules) {
        const size_t eq = rule.find('=');
        // Without the npos test, eq + 1 would wrap to 0 and a rule with no '=' would be looked up
        // whole as a material name.
        const std::optional<SharedMaterial> slot =
            eq == std::string::npos ? std::nullopt
                                    : Tolvar::Core::Enumeration<SharedMaterial>::GetEnum(std::string_view(rule).substr(eq + 1));
        if (!slot) {
            Log::Warning(this, "The name rule \"" + rule + "\" is not Prefix=Material: ignored");
            continue;
        }
        const std::string names = rule.substr(0, eq);
        // "Leg=Ground" gives an empty parent prefix and "Leg"; "Track/Leg=Ground" gives "Track"
        // and "Leg". Only the first '/' splits, so a later one stays in the object prefix.
        const size_t slash = names.find('/');
        if (slash == std::string::npos) rules_.push_back({"", names, *slot});
        else rules_.push_back({names.substr(0, slash), names.substr(slash + 1), *slot});
    }
}

FiveColor ColorManager::SetAt(const ColorFiveScriptable& list, int index, const char* what) {
    if (const FiveColor* set = list.At(index)) return *set;
    if (list.Colors.empty()) {
        Log::Error(Log::Of<ColorManager>(), std::string("The ") + what + " colour list is empty: default colours");
        return FiveColor{};
    }
    Log::Warning(Log::Of<ColorManager>(), std::string("Colour set ") + std::to_string(index) + " is not in the " + what +
                                              " list of " + std::to_string(list.Colors.size()) + ": set 0 is used");
    return list.Colors.front();
}

Engine::Material* ColorManager::MaterialFor(SharedMaterial slot) {
    switch (slot) {
    case SharedMaterial::None: return nullptr;
    case SharedMaterial::Player: return &materialPlayer;
    case SharedMaterial::Enemy: return &materialEnemy;
    case SharedMaterial::Ground: return &materialGround;
    case SharedMaterial::Ground2: return &materialGround2;
    case SharedMaterial::Wall: return &materialWall;
    case SharedMaterial::Bar: return &materialBar;
    case SharedMaterial::BarAlt: return &materialBarAlt;
    case SharedMaterial::Cam: return &materialCam;
    case SharedMaterial::CamPanjur: return &materialCamPanjur;
    case SharedMaterial::Heykel: return &materialHeykel;
    case SharedMaterial::BulletEnemy: return &materialBulletEnemy;
    case SharedMaterial::BulletPlayer: return &materialBulletPlayer;
    case SharedMaterial::PlayerGun: return &materialPlayerGun;
    case SharedMaterial::EnemyGun: return &materialEnemyGun;
    case SharedMaterial::VolumetricFog: return &materialVolumetricFog;
    }
    // Reached only by a number outside the enumeration; the switch has no default, so compilers
    // can warn when a new slot lacks a case.
    return nullptr;
}

void ColorManager::SetLevelColors(int choosenColorNo, const ColorFiveScriptable& colorFiveScriptable) {
    _SelectedColorFiveScriptable = colorFiveScriptable;
    // Keeps the number asked for even when SetAt falls back: with index 7 and 5 sets this stays 7
    // while CurrentColorSet holds set 0.
    ChoosenColorNo = choosenColorNo;
    const FiveColor c = SetAt(colorFiveScriptable, choosenColorNo, "level");
    CurrentColorSet = c;

    // The bar-alt and gun materials keep their own colours: the set does not paint them.
    materialPlayer.color = c.Player;
    materialEnemy.color = c.Enemy;
    materialGround.color = c.Ground;
    materialGround2.color = c.Ground2;
    materialBar.color = c.Bar;
    materialCam.color = c.Cam;
    materialCamPanjur.color = c.CamPanjur;
    materialHeykel.color = c.Heykel;
    materialWall.color = c.Wall;
    materialBulletEnemy.color = c.EnemyBullet;
    materialBulletPlayer.color = c.PlayerBullet;

    Engine::RenderSettings& rs = Engine::RenderSettings::Current();
    rs.backgroundColor = c.ColorSky;
    materialVolumetricFog.color = c.ColorVolumetricFog;
    rs.fogColor = c.ColorSky;
    PaintScene();
}

SharedMaterial ColorManager::MaterialForName(const Engine::GameObject* go) const {
    const auto starts = [](const std::string& name, const std::string& prefix) {
        // A name shorter than the prefix compares unequal, and an empty prefix matches every name.
        return name.compare(0, prefix.size(), prefix) == 0;
    };
    const Engine::Transform* parent = go->transform()->parent();
    for (const MaterialNameRule& rule : rules_) {
        if (!starts(go->name(), rule.prefix)) continue;
        // The order of NameRules decides: a plain "Leg" rule listed before "Track/Leg" would hide
        // it. When a parent prefix does not match, the search goes on to later rules.
        if (rule.parentPrefix.empty()) return rule.material;
        if (parent && starts(parent->gameObject()->name(), rule.parentPrefix)) return rule.material;
    }
    return SharedMaterial::None;
}

// Must agree with SetLevelColors: a slot whose material is not filled there has to be false here,
// or renderers would be painted with that material's own colour.
bool ColorManager::IsPaintedBySet(SharedMaterial slot) {
    return slot != SharedMaterial::None && slot != SharedMaterial::BarAlt && slot != SharedMaterial::PlayerGun &&
           slot != SharedMaterial::EnemyGun;
}

void ColorManager::Paint(Engine::GameObject* go, SharedMaterial slot) {
    // A slot the set leaves alone keeps the colours its renderers were made with.
    const Engine::Material* m = IsPaintedBySet(slot) ? MaterialFor(slot) : nullptr;
    if (!go || !m) return;
    for (Engine::MeshRenderer* r : go->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
        const float alpha = r->material.color.a;   // glass stays see-through
        r->material.color = Engine::Color(m->color.r, m->color.g, m->color.b, alpha);
    }
}

void ColorManager::PaintScene() {
    // Slots first; the name rules only paint a renderer's own object, so a
    // matched track piece does not repaint the rim and the props standing on it.
    for (ColorSlot* slot : Engine::World::Get().FindObjectsOfType<ColorSlot>(true)) Paint(slot->gameObject(), slot->Material);
    if (rules_.empty()) return;
    for (Engine::MeshRenderer* r : Engine::World::Get().FindObjectsOfType<Engine::MeshRenderer>(true)) {
        // Only a slot on the renderer's own object exempts it; a child painted through its
        // parent's slot can still match a rule here.
        if (r->gameObject()->GetComponent<ColorSlot>()) continue;
        const SharedMaterial slot = MaterialForName(r->gameObject());
        const Engine::Material* m = IsPaintedBySet(slot) ? MaterialFor(slot) : nullptr;
        if (m) r->material.color = Engine::Color(m->color.r, m->color.g, m->color.b, r->material.color.a);
    }
}

// A slot that wakes before SetLevelColors takes the materials' current colour and is painted again
// by PaintScene; with no manager the renderers keep theirs.
void ColorSlot::Awake() {
    if (ColorManager* cm = ColorManager::Instance()) cm->Paint(gameObject(), Material);
}
