#pragma once
// Paints the level with its colour set. The level manager picks the list and
// the index once per level and calls SetLevelColors; the colours go into the
// shared materials below and from there onto every renderer that uses one, and
// into the sky (the background colour) and the fog.
//
// A shared material is a colour slot: a ColorSlot component on an object says
// which slot its renderers take (characters' guns, bullets, props made for it),
// and level content built before the slots existed is matched by object name
// (`NameRules`, "Leg" for the track, "Visual_Cover" for walls...). Objects made
// later (bullets from a pool) take the slot's colour when they wake.
//
// An index outside the list never reads past it: set 0 is used with a warning.
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "core/util/EnumNames.h"
#include "engine/render/Renderers.h"
#include "game/cosmetics/ColorSets.h"

namespace Engine {
class Camera;
}

/// The shared materials a colour set paints.
enum class SharedMaterial : int {
    None = 0,
    Player,
    Enemy,
    Ground,
    Ground2,
    Wall,
    Bar,
    BarAlt,
    Cam,
    CamPanjur,
    Heykel,
    BulletEnemy,
    BulletPlayer,
    PlayerGun,
    EnemyGun,
    VolumetricFog,
};
TOLVAR_ENUM_NAMES(SharedMaterial, None, Player, Enemy, Ground, Ground2, Wall, Bar, BarAlt, Cam, CamPanjur, Heykel,
                  BulletEnemy, BulletPlayer, PlayerGun, EnemyGun, VolumetricFog)

/// Level content matched by name: an object whose name starts with `prefix`
/// (and, when given, whose parent's name starts with `parentPrefix`) takes `material`.
struct MaterialNameRule {
    std::string parentPrefix;
    std::string prefix;
    SharedMaterial material = SharedMaterial::None;
};

class ColorManager : public Tolvar::Core::Singleton<ColorManager> {
public:
    bool makeGreenAllScene = false;
    ColorFiveScriptable _SelectedColorFiveScriptable;
    int ChoosenColorNo = 0;
    Engine::Material materialPlayer, materialEnemy, materialGround, materialGround2, materialWall, materialBar,
        materialBarAlt, materialCam, materialCamPanjur, materialHeykel, materialBulletEnemy, materialBulletPlayer,
        materialPlayerGun, materialEnemyGun, materialVolumetricFog;
    Engine::Ref<Engine::Camera> mainCamera;
    FiveColor CurrentColorSet;
    /// Scene field: "Prefix=Material" or "ParentPrefix/Prefix=Material", first match wins.
    std::vector<std::string> NameRules;

    /// The entry of the overriding list that greens the whole scene.
    static constexpr int kGreenSceneIndex = 11;

    /// Stores the list and the index (also as the level manager's SelectedColorNo),
    /// fills the shared materials from the set and paints the scene with them.
    void SetLevelColors(int choosenColorNo, const ColorFiveScriptable& colorFiveScriptable);
    /// The set at `index` of `list`; set 0 with a warning when out of range, the
    /// defaults (and an error) when the list is empty.
    static FiveColor SetAt(const ColorFiveScriptable& list, int index, const char* what);

    /// The shared material for a slot (null for None).
    Engine::Material* MaterialFor(SharedMaterial slot);
    /// False for the slots a colour set does not paint (bar-alt, the guns).
    static bool IsPaintedBySet(SharedMaterial slot);
    /// Paints every renderer of `go` and its children with the slot's colour.
    void Paint(Engine::GameObject* go, SharedMaterial slot);
    /// The slot that level content takes by its name, None when no rule matches.
    SharedMaterial MaterialForName(const Engine::GameObject* go) const;

    void Awake() override;

private:
    std::vector<MaterialNameRule> rules_;
    void PaintScene();
};

/// Marks an object's renderers (and its children's) as using a shared material.
class ColorSlot : public GameBehaviour {
public:
    SharedMaterial Material = SharedMaterial::None;
    void Awake() override;
};
