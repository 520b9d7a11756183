#pragma once
// The top of an enemy's object: its settings (character model, weapon, hat,
// idle and cover animations, health per level band, boss flag) and the live
// Enemy of the model it shows.
//
// Models: each entry of EnemyRootTransforms is a container whose children are
// the character's looks; the container's parent is a group shown or hidden as a
// whole. The look whose trimmed name ends with CurrentEnemyType is shown and
// its Enemy (on it or its nearest ancestor) becomes CurrentEnemy; the others go.
//
// Health: 100 below level 15, 150 up to 29, 200 from 30; a boss instead has
// 1.5 x HealthDecrease per round of the player's magazine (10 rounds: 450).
#include <string>
#include <vector>

#include "core/util/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/GameTypes.h"
#include "game/gameplay/enemies/EnemyEnums.h"
#include "game/TransformObject.h"

class Enemy;
class Hat;
class HealthBar;

class EnemyRoot : public GameBehaviour {
public:
    /// Triggers of the idle layer.
    enum class EnemyIdleAnimation : int {
        Stand_IdleGibiAyaktaDuruyor = 0,
        Sit_OturuyorSabit = 1,
        SitCheer_OturuyorEliKaldiripIndiriyor = 2,
        SitClap_1_OturuyorElleAlkis = 3,
        StandCheer_1_AyaktaIkiElSallaHavaya = 4,
        StandCheer_2_AyaktaTekElCosku = 5,
        StandClap_AyaktaIkiElSakSakHafif = 6,
        SwingDance_TrollDanceElKolBacak = 7,
        ChickenDance = 8,
        BD_Flair = 9,
        BD_1990 = 10,
        BD_Butterfly = 11,
    };
    TOLVAR_ENUM_NAMES_IN_CLASS(EnemyIdleAnimation, Stand_IdleGibiAyaktaDuruyor, Sit_OturuyorSabit,
                               SitCheer_OturuyorEliKaldiripIndiriyor, SitClap_1_OturuyorElleAlkis,
                               StandCheer_1_AyaktaIkiElSallaHavaya, StandCheer_2_AyaktaTekElCosku,
                               StandClap_AyaktaIkiElSakSakHafif, SwingDance_TrollDanceElKolBacak, ChickenDance,
                               BD_Flair, BD_1990, BD_Butterfly)

    /// Triggers of the cover moves and the boss's gestures.
    enum class EnemyDodgeAction : int {
        Idle = 0,
        Cover_IdleNinja = 1,
        Cover_Stand_SolDuvaraDayanmaAyakta = 2,
        Cover_Crouch_YereComelme = 3,
        Cover_CrouchAgainst_YereComelmeSolDuvaraDogru = 4,
        Cover_EvadeLeft_SolArkayaDonerekJump = 5,
        Cover_EvadeRight_SagArkayaDonerekJump = 6,
        Cover_JumpAwayLeft_TamSolaYereYatisKacisi = 7,
        Cover_JumpAwayRight_TamSagaYereYatisKacisi = 8,
        Cover_JumpingDown_AtlayipAsagiIkiElYereVur = 9,
        Cover_RunningSlide_IleriyeDogruYerdenKayma = 10,
        Cover_CrawlingBackwards_YerdeGeriyeDogruPaniqKacis = 11,
        Cover_JumpOver_HavadaTaklaIleriDogru = 12,
        Cover_Shooting = 13,
        Cover_YerdenShooting = 14,
        Cover_OturKalkShooting = 15,
        Cover_StandingDiveForward_IleriSolaTakla = 16,
        Cover_StandingDiveForward_IleriSagaTakla = 17,
        Cover_QuickRollToRun_IleriDogruTakla = 18,
        Cover_HittoSlideOfBody_TokezleyerekDusmeIleriDogru = 19,
        Cover_CrawlBackwardsInProne_YerdeGeriyeSurunme = 20,
        Cover_ProneRoll_YerdeSagaYuvarlanma = 21,
        Cover_ProneRoll_YerdeSolaYuvarlanma = 22,
        Cover_BackFlip = 23,
        Cover_BackwardArcRight = 24,
        Cover_BackwardArcLeft = 25,
        Cover_WalkForward = 26,
        Cover_WalkBack = 27,
        Cover_WalkRight = 28,
        Cover_WalkLeft = 29,
        Cover_GunPlayArtisShoot = 30,
        Boss_Charge = 31,
        Boss_Threatening = 32,
        Boss_StrongGesture = 33,
        Boss_SwordAndShieldPowerUp = 34,
        Boss_TauntGesture = 35,
    };
    TOLVAR_ENUM_NAMES_IN_CLASS(EnemyDodgeAction, Idle, Cover_IdleNinja, Cover_Stand_SolDuvaraDayanmaAyakta,
                               Cover_Crouch_YereComelme, Cover_CrouchAgainst_YereComelmeSolDuvaraDogru,
                               Cover_EvadeLeft_SolArkayaDonerekJump, Cover_EvadeRight_SagArkayaDonerekJump,
                               Cover_JumpAwayLeft_TamSolaYereYatisKacisi, Cover_JumpAwayRight_TamSagaYereYatisKacisi,
                               Cover_JumpingDown_AtlayipAsagiIkiElYereVur, Cover_RunningSlide_IleriyeDogruYerdenKayma,
                               Cover_CrawlingBackwards_YerdeGeriyeDogruPaniqKacis, Cover_JumpOver_HavadaTaklaIleriDogru,
                               Cover_Shooting, Cover_YerdenShooting, Cover_OturKalkShooting,
                               Cover_StandingDiveForward_IleriSolaTakla, Cover_StandingDiveForward_IleriSagaTakla,
                               Cover_QuickRollToRun_IleriDogruTakla, Cover_HittoSlideOfBody_TokezleyerekDusmeIleriDogru,
                               Cover_CrawlBackwardsInProne_YerdeGeriyeSurunme, Cover_ProneRoll_YerdeSagaYuvarlanma,
                               Cover_ProneRoll_YerdeSolaYuvarlanma, Cover_BackFlip, Cover_BackwardArcRight,
                               Cover_BackwardArcLeft, Cover_WalkForward, Cover_WalkBack, Cover_WalkRight,
                               Cover_WalkLeft, Cover_GunPlayArtisShoot, Boss_Charge, Boss_Threatening,
                               Boss_StrongGesture, Boss_SwordAndShieldPowerUp, Boss_TauntGesture)

    /// This enemy is the boss of the final checkpoint.
    bool IsBOSS = false;
    /// Shown when the boss enters the fight.
    Engine::Ref<Engine::GameObject> EnemyAppearenceEffect;
    /// Cover move of a non-boss enemy.
    EnemyDodgeAction DodgeAction = EnemyDodgeAction::Idle;
    /// Seconds between the player starting to shoot and the cover move.
    float DodgeTimer = 0.5f;
    EnemyIdleAnimation IdleAnimation = EnemyIdleAnimation::Stand_IdleGibiAyaktaDuruyor;
    ::EnemyTypes CurrentEnemyType = ::EnemyTypes::footballer;
    ::GunType EnemyGunType = ::GunType::Pistol;
    HatType EnemyHatType = HatType::None;
    GlassesType EnemyGlassesType = GlassesType::None;
    /// The live enemy of the shown model.
    Engine::Ref<Enemy> CurrentEnemy;
    /// The hat holder among the root's descendants.
    Engine::Ref<Hat> CurrentHat;
    /// Layers a hitscan shot's ray is tested against.
    Engine::LayerMask layers;
    int EnemyHealth1to15 = 100;
    int EnemyHealth15to30 = 150;
    int EnemyHealthAfter30 = 200;
    /// Model containers.
    std::vector<Engine::Ref<Engine::Transform>> EnemyRootTransforms;
    /// Health at full bar.
    int maxHealth = 0;
    /// Ragdoll unpin of each hit push (1.5 for a boss) and the push's base force.
    float unpin = 10.0f;
    float force = 10.0f;
    Engine::Ref<HealthBar> _healthBar;

    /// Shows the model of CurrentEnemyType and hides (or destroys) the others.
    void UpdateEnemyType(bool destroyNonUsed);
    /// Health by the level band.
    void SetEnemyHealth();
    /// A boss's health from the player's magazine, then the bar.
    void UpdateHealth();
    /// The boss enters: shows the root and, while the boss fight is on, its effect.
    void ActivateBoss();
    void DetachHat();
    void UpdateHealthBar(int currentHealth);
    /// The health of a level number's band.
    int HealthForLevel(int levelNo) const;
    /// A boss's health for a magazine of `rounds`.
    static int BossHealthFor(int rounds);

    void Awake() override;
    void OnEnable() override;

private:
    /// Shows one model and makes its Enemy the current one.
    void Choose(Engine::GameObject* model, Engine::GameObject* group);
    bool firstEnabled_ = false;
};
