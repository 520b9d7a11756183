/*
 * Sets up an enemy when its root wakes: it picks the character model by name, hands that model's
 * Enemy its weapon, awareness, hat and health, and connects the health bar. Awake runs these steps
 * in a fixed order, because the later ones work on the CurrentEnemy that the model choice leaves
 * behind. The first enabling then fills the bar from maxHealth, after a boss has swapped its
 * level-band health for one based on the player's ammunition. Later calls only pass on health
 * changes, bring the boss in or detach the hat.
 */
#include "game/gameplay/enemies/EnemyRoot.h"

#include <string_view>
#include <vector>

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/HealthBar.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/Globals.h"

using Tolvar::Core::EnumName;
using Tolvar::Core::EnumTable;
using Tolvar::Core::Log;

// CurrentHat, maxHealth and _healthBar are not registered, as Awake fills them at run time.
EVADE_REGISTER_COMPONENT(EnemyRoot, "EnemyRoot",
    field(&EnemyRoot::IsBOSS, "IsBOSS"),
    field(&EnemyRoot::EnemyAppearenceEffect, "EnemyAppearenceEffect"),
    field(&EnemyRoot::DodgeAction, "DodgeAction", EnumTable<EnemyRoot::EnemyDodgeAction>()),
    field(&EnemyRoot::DodgeTimer, "DodgeTimer"),
    field(&EnemyRoot::IdleAnimation, "IdleAnimation", EnumTable<EnemyRoot::EnemyIdleAnimation>()),
    field(&EnemyRoot::CurrentEnemyType, "CurrentEnemyType", EnumTable<EnemyTypes>()),
    field(&EnemyRoot::EnemyGunType, "EnemyGunType", EnumTable<GunType>()),
    field(&EnemyRoot::EnemyHatType, "EnemyHatType", EnumTable<HatType>()),
    field(&EnemyRoot::EnemyGlassesType, "EnemyGlassesType", EnumTable<GlassesType>()),
    field(&EnemyRoot::CurrentEnemy, "CurrentEnemy"),
    field(&EnemyRoot::layers, "layers"),
    field(&EnemyRoot::EnemyHealth1to15, "EnemyHealth1to15"),
    field(&EnemyRoot::EnemyHealth15to30, "EnemyHealth15to30"),
    field(&EnemyRoot::EnemyHealthAfter30, "EnemyHealthAfter30"),
    field(&EnemyRoot::EnemyRootTransforms, "EnemyRootTransforms"),
    field(&EnemyRoot::unpin, "unpin"),
    field(&EnemyRoot::force, "force"))

namespace {

// Returns a view into the argument, so the result must not outlive that string. Blank input gives
// an empty view.
std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Accepts null, so callers can pass the result of GroupOf unchecked.
void Show(Engine::GameObject* go, bool visible) {
    if (go) go->SetActive(visible);
}

// Null for a container without a parent; there is then no group to show, hide or destroy.
Engine::GameObject* GroupOf(const Engine::Transform* container) {
    return container->parent() ? container->parent()->gameObject() : nullptr;
}

bool IsLeaf(const Engine::Transform* t) { return t->childCount() == 0; }

} // namespace

// --- Creation -----------------------------------------------------------------------------

void EnemyRoot::Awake() {
    if (!enabled()) SetEnabled(true);
    if (EnemyRootTransforms.empty()) {
        // A root wired to its enemy directly, with no models to choose from.
        if (!CurrentEnemy) CurrentEnemy.Reset(gameObject()->GetComponentInChildren<Enemy>(true));
    } else {
        // Must come before the hat and health steps: it sets CurrentEnemy and destroys the models
        // that were not chosen.
        UpdateEnemyType(true);
    }
    Enemy* enemy = CurrentEnemy.Get();
    if (!enemy) {
        Log::Warning(this, "\"" + gameObject()->name() + "\" has no character model; it stays out of the fight");
        // Leaves the hat and the bar unassigned, so the later calls that use them do nothing.
        return;
    }
    CurrentHat.Reset(gameObject()->GetComponentInChildren<Hat>(false));
    if (!CurrentHat) CurrentHat.Reset(Hat::AddToCharacter(enemy->gameObject()));
    const GameManager* gm = GameManager::Instance();
    // A model picked from the containers has already had Init called by Choose; this call serves
    // the root wired directly to its enemy. On the first path Init therefore runs twice.
    enemy->Init();
    enemy->SetAwareness(gm ? gm->EnemyStartType : EnemyAwareness::UnAware, std::string(EnumName(IdleAnimation)));
    if (Hat* hat = CurrentHat.Get()) {
        hat->SetHat(EnemyHatType);
        hat->SetGlasses(EnemyGlassesType);
    }
    _healthBar.Reset(gameObject()->GetComponentInChildren<HealthBar>(true));
    // Sets maxHealth, which UpdateHealth passes to the bar; for a boss it also remains the health
    // when the ammunition count is not available.
    SetEnemyHealth();
    if (IsBOSS) {
        // Overrides the value set in the scene, and the hat below replaces EnemyHatType for a
        // boss.
        unpin = 1.5f;
        if (Hat* hat = CurrentHat.Get()) hat->SetHat(Tolvar::Utils::UserPrefs::GetUnlockableHat());
    }
}

// Works once only, so switching the root off and on again does not refill the health or reset the
// bar.
void EnemyRoot::OnEnable() {
    if (firstEnabled_) return;
    firstEnabled_ = true;
    UpdateHealth();
}

// --- Models -------------------------------------------------------------------------------

void EnemyRoot::Choose(Engine::GameObject* model, Engine::GameObject* group) {
    Show(group, true);
    Show(model, true);
    Enemy* enemy = model->GetComponentInParent<Enemy>(true);
    // Assigned even when null, so no Enemy from an earlier choice remains. The caller still counts
    // the model as chosen, and Awake then warns and stops.
    CurrentEnemy.Reset(enemy);
    if (!enemy) return;
    // The weapon type is set before Init and UpdateEnemyGunType, so both run with this root's
    // setting and not the model's own.
    enemy->GunType = EnemyGunType;
    enemy->Init();
    enemy->UpdateEnemyGunType();
}

// Works in three passes: show the matching model and hide the rest, fall back to the first model
// if none matched, then destroy what is hidden if asked. If two children match, both are shown and
// the later one supplies CurrentEnemy.
void EnemyRoot::UpdateEnemyType(bool destroyNonUsed) {
    if (EnemyRootTransforms.empty()) return;   // a root wired to its enemy directly
    const std::string_view typeName = EnumName(CurrentEnemyType);
    bool chosen = false;
    for (const auto& ref : EnemyRootTransforms) {
        Engine::Transform* container = ref.Get();
        if (!container) continue;
        bool matchedHere = false;
        // A copy: showing a model may build its rig under it.
        const std::vector<Engine::Transform*> children = container->children();
        for (Engine::Transform* child : children) {
            // Only the end of the name counts: for the type footballer, a child named
            // "Male_footballer " matches once its trailing space is trimmed.
            if (EndsWith(Trimmed(child->gameObject()->name()), typeName)) {
                Choose(child->gameObject(), GroupOf(container));
                // Childless objects are treated as unused looks. A child that has children of its
                // own and does not match is left as it is.
                matchedHere = chosen = true;
            } else if (IsLeaf(child)) {
                Show(child->gameObject(), false);
            }
        }
        if (!matchedHere) Show(GroupOf(container), false);
    }

    if (!chosen) {
        Log::InfoBold(this, "CHAR IS NOT FOUND! FALLBACK TO FIRST ONE");
        Engine::Transform* first = nullptr;
        // Empty references are skipped, so this is the first container that still exists; it stays
        // null when there is none.
        for (const auto& ref : EnemyRootTransforms)
            if ((first = ref.Get())) break;
        for (const auto& ref : EnemyRootTransforms)
            if (ref.Get() && ref.Get() != first) Show(GroupOf(ref.Get()), false);
        CurrentEnemy.Reset();
        if (first) {
            Show(GroupOf(first), true);
            const std::vector<Engine::Transform*> children = first->children();
            for (Engine::Transform* child : children) {
                // The fallback takes the first childless child whatever its name and hides its
                // childless siblings.
                if (!IsLeaf(child)) continue;
                if (!chosen) {
                    Choose(child->gameObject(), GroupOf(first));
                    chosen = true;
                } else {
                    Show(child->gameObject(), false);
                }
            }
        }
    }

    // With nothing chosen, nothing is destroyed, even when asked.
    if (!chosen || !destroyNonUsed) return;
    for (const auto& ref : EnemyRootTransforms) {
        Engine::Transform* container = ref.Get();
        if (!container) continue;
        Engine::GameObject* group = GroupOf(container);
        // A hidden group goes as a whole, with its container; in a group that is kept, only the
        // hidden childless looks go.
        if (group && !group->activeSelf()) {
            Engine::Destroy(group);
            continue;
        }
        const std::vector<Engine::Transform*> children = container->children();
        for (Engine::Transform* child : children)
            if (!child->gameObject()->activeSelf() && IsLeaf(child)) Engine::Destroy(child->gameObject());
    }
}

// --- Health --------------------------------------------------------------------------------

int EnemyRoot::HealthForLevel(int levelNo) const {
    // Each bound belongs to the band above: level 14 gets EnemyHealth1to15, level 15 already gets
    // EnemyHealth15to30, and level 30 gets EnemyHealthAfter30.
    if (levelNo < 15) return EnemyHealth1to15;
    if (levelNo < 30) return EnemyHealth15to30;
    return EnemyHealthAfter30;
}

int EnemyRoot::BossHealthFor(int rounds) {
    // One and a half times in whole numbers, the half rounded down: h = 45 gives 45 + 22 = 67.
    const int h = rounds * Globals::HealthDecrease;
    return h + h / 2;
}

void EnemyRoot::SetEnemyHealth() {
    const int health = HealthForLevel(LevelManager::LevelNoOfThisRun());
    if (Enemy* enemy = CurrentEnemy.Get()) enemy->SetEnemyHealth(health);
    maxHealth = health;
}

void EnemyRoot::UpdateHealth() {
    Enemy* enemy = CurrentEnemy.Get();
    if (IsBOSS) {
        // Without an ammunition count, the boss keeps the level-band health that Awake gave it.
        if (const auto total = FlowPlayer::GunTotalAmmoCount()) {
            const int health = BossHealthFor(*total);
            Log::InfoBold(this, "Setting boss health : " + std::to_string(health));
            if (enemy) enemy->SetEnemyHealth(health);
            maxHealth = health;
        }
    }
    // Runs for ordinary enemies too; this is where their bar gets its maximum and the enemy to
    // follow.
    if (HealthBar* bar = _healthBar.Get()) bar->InitializeHealthBar(maxHealth, enemy);
}

void EnemyRoot::UpdateHealthBar(int currentHealth) {
    if (HealthBar* bar = _healthBar.Get()) bar->UpdateHealth(currentHealth);
}

// --- The boss and the hat ----------------------------------------------------------------------

void EnemyRoot::ActivateBoss() {
    // The root is shown for any enemy; only the effect depends on the boss flag and the running
    // fight.
    gameObject()->SetActive(true);
    if (IsBOSS && BossManager::IsBossFightOn())
        if (Engine::GameObject* effect = EnemyAppearenceEffect.Get()) effect->SetActive(true);
}

void EnemyRoot::DetachHat() {
    if (Hat* hat = CurrentHat.Get()) hat->ToggleHatAttachment(false);
}
