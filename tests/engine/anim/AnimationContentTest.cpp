/*
 * Runs the game's real controllers, clips, templates and a scene through the engine instead of
 * small made-up assets. GameNames holds one table of controllers with the names sent to them; one
 * test checks that each name is accepted, and another plays the triggers and measures the arms for
 * a leftover rest pose. The other tests look at one behaviour each: shots fired from a layer's
 * events, skeletons kept apart when a character is copied, and a scene's IK goals being reached.
 * The fixture empties the world before and after each test, because objects and systems are
 * reached through global singletons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/ArmsLevel.h"
#include "engine/core/World.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/platform/Log.h"

using namespace Engine;

namespace {

// One row of expectations for a controller. Triggers are sent with SetTrigger, bools are switched
// on and off, and states are started directly with Play.
struct ControllerNames {
    const char* controller;
    std::vector<std::string> triggers;
    std::vector<std::string> bools;
    std::vector<std::string> states;   // played by name
    // The exact number of layers expected, base layer included. Adding a layer to a controller
    // means changing its row too.
    int layers;
};

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(prefix + n);
    return out;
}

// Every name the game sends to each animator: the player's state and start
// animations, the enemies' idle and cover moves, the hostages' and bystanders'.
std::vector<ControllerNames> GameNames() {
    std::vector<std::string> player = {"Run", "Idle", "Walk_Beam", "Tornado", "Finish",
                                       "Aim_MachineGun", "Aim_DMG", "Aim_Famas", "Aim_ElectricGun", "Aim_Negev",
                                       "Aim_Pistol", "Aim_Arrow", "Aim_Uzi", "Aim_DoubleUzi", "Aim_Revolver",
                                       "Aim_DoubleDeagle", "Aim_Shotgun",
                                       "BreakDance_0", "BreakDance_1", "BreakDance_2", "BreakDance_3",
                                       "Twerk", "Parkour_JumpOver", "Parkour_RunToFlip", "Parkour_DiagonalWallRun",
                                       "Parkour_JumpBiseyUstunden", "Parkour_YerdenKaymaOn", "Parkour_YerdenSirtUstuKayma",
                                       "Parkour_IleriParandelliTakla", "Parkour_SarhosVariDusme", "BreakDance_Flair",
                                       "Parkour_WallRun", "Parkour_Catijump", "BreakDance_AirTrack",
                                       "Parkour_JumpOverRootYDisabled"};
    std::vector<std::string> enemyIdle = {"Stand_IdleGibiAyaktaDuruyor", "Sit_OturuyorSabit",
                                          "SitCheer_OturuyorEliKaldiripIndiriyor", "SitClap_1_OturuyorElleAlkis",
                                          "StandCheer_1_AyaktaIkiElSallaHavaya", "StandCheer_2_AyaktaTekElCosku",
                                          "StandClap_AyaktaIkiElSakSakHafif", "SwingDance_TrollDanceElKolBacak",
                                          "ChickenDance", "BD_Flair", "BD_1990", "BD_Butterfly"};
    std::vector<std::string> enemyDodge = {
        "Idle", "Cover_IdleNinja", "Cover_Stand_SolDuvaraDayanmaAyakta", "Cover_Crouch_YereComelme",
        "Cover_CrouchAgainst_YereComelmeSolDuvaraDogru", "Cover_EvadeLeft_SolArkayaDonerekJump",
        "Cover_EvadeRight_SagArkayaDonerekJump", "Cover_JumpAwayLeft_TamSolaYereYatisKacisi",
        "Cover_JumpAwayRight_TamSagaYereYatisKacisi", "Cover_JumpingDown_AtlayipAsagiIkiElYereVur",
        "Cover_RunningSlide_IleriyeDogruYerdenKayma", "Cover_CrawlingBackwards_YerdeGeriyeDogruPaniqKacis",
        "Cover_JumpOver_HavadaTaklaIleriDogru", "Cover_Shooting", "Cover_YerdenShooting", "Cover_OturKalkShooting",
        "Cover_StandingDiveForward_IleriSolaTakla", "Cover_StandingDiveForward_IleriSagaTakla",
        "Cover_QuickRollToRun_IleriDogruTakla", "Cover_HittoSlideOfBody_TokezleyerekDusmeIleriDogru",
        "Cover_CrawlBackwardsInProne_YerdeGeriyeSurunme", "Cover_ProneRoll_YerdeSagaYuvarlanma",
        "Cover_ProneRoll_YerdeSolaYuvarlanma", "Cover_BackFlip", "Cover_BackwardArcRight", "Cover_BackwardArcLeft",
        "Cover_WalkForward", "Cover_WalkBack", "Cover_WalkRight", "Cover_WalkLeft", "Cover_GunPlayArtisShoot",
        "Boss_Charge", "Boss_Threatening", "Boss_StrongGesture", "Boss_SwordAndShieldPowerUp", "Boss_TauntGesture"};
    // The enemy controller answers to the idle names, the dodge names and the three pushed below,
    // so all of them go into one trigger list.
    std::vector<std::string> enemy = enemyIdle;
    enemy.insert(enemy.end(), enemyDodge.begin(), enemyDodge.end());
    enemy.push_back("Throw");
    enemy.push_back("Arrow");
    enemy.push_back("Flinch");
    std::vector<std::string> guns = {"DesertEagle", "M4A1", "AK47", "Arrow", "Uzi", "DoubleUzi", "dmg", "Shotgun",
                                     "Revolver", "DoubleDeagle", "Famas", "Negev", "ElectricGun", "Revolver2",
                                     "Revolver3", "SciFiRevolver", "Akrep", "SMG", "AR01", "MP7", "Galil", "UMP",
                                     "Scar", "MP9", "AUG", "Glock", "XM1014", "Tec9", "Thompson"};
    // Each gun has a state of its own name behind a prefix, so "AK47" becomes "equip_AK47". A new
    // gun in the list therefore needs a matching state in the weapon rig controller.
    std::vector<std::string> rigStates = Prefixed("equip_", guns);
    rigStates.push_back("unequip");
    rigStates.push_back("unequipped");
    // The rows are filled by position: controller, triggers, bools, states, layer count. Triggers,
    // bools and states can be confused without a compile error where the element types agree.
    return {
        {"Animators/Player", player, {"Shoot"}, {}, 3},
        {"Animators/PlayerWeaponRig", {}, {"Holster"}, rigStates, 1},
        {"Animators/Enemy", enemy, {}, {}, 4},
        {"Animators/Hostage", {"HostageSaved"}, {}, {}, 1},
        {"Animators/Bystander", {"Sit", "Run", "BellyDance_1", "BellyDance_2", "Maraschino", "Samba", "HipHop"}, {}, {}, 1},
        {"Animators/PlayerPreview", {"Idle", "Victory"}, {}, {}, 1},
    };
}

// Takes every event, so that only names the controllers lack are logged.
struct EventSink : Behaviour {
    bool OnMessage(const std::string&, const std::any&) override { return true; }
};

class AnimationContent : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }
};

} // namespace

TEST_F(AnimationContent, EveryNameTheGameSendsExistsAndEveryStatePlays) {
    for (const ControllerNames& c : GameNames()) {
        SCOPED_TRACE(c.controller);
        // The capture starts before the animator is added, so messages from loading the controller
        // are caught as well. A new one for each controller keeps one row's messages out of the
        // next row's check.
        LogCapture log;
        GameObject* go = GameObject::Create("Character");
        go->AddComponent<HumanoidRig>();
        go->AddComponent<EventSink>();
        auto* a = go->AddComponent<Animator>(c.controller);
        // ASSERT leaves the whole test, since the lines below dereference the controller's layers
        // and states. The check for empty lines matters here because a failed load need not have
        // logged anything.
        ASSERT_NE(a->controller(), nullptr) << (log.Lines().empty() ? "" : log.Lines().back().text);
        EXPECT_EQ(a->layerCount(), c.layers);
        // Layer 0 is the base and is skipped. The others are turned up in full so that states on
        // layers which start at a low weight are exercised too.
        for (int l = 1; l < a->layerCount(); ++l) a->SetLayerWeight(l, 1);
        for (const auto& t : c.triggers) {
            SCOPED_TRACE(t);
            a->SetTrigger(t);
            // Thirty steps of 0.05 s make 1.5 s of play for each trigger. The next trigger then
            // starts from wherever this one left the controller, so the order of the names is part
            // of what is tested.
            for (int i = 0; i < 30; ++i) a->Advance(0.05);   // plays it through its cross-fade and on
            EXPECT_FALSE(a->IsTriggerSet(t)) << "a transition took the trigger";
        }
        for (const auto& b : c.bools) {
            a->SetBool(b, true);
            a->Advance(0.1);
            // Switching the bool back off gives the way out of the state a chance to run, and
            // leaves the parameter clear for the next name.
            a->SetBool(b, false);
            a->Advance(0.1);
        }
        for (const auto& s : c.states) {
            a->Play(s);
            a->Advance(0.1);
            // Only layer 0 is looked at, so a state listed in the table must live on the base
            // layer.
            EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, s);
        }
        // The message is evaluated only when the check fails, and then there is at least one line,
        // so front() is never called on an empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        // The character goes at once, so the next controller is tested in a world without it.
        DestroyImmediate(go);
    }
}

TEST_F(AnimationContent, ShootingFiresTheGunFromTheShootingLayerOnly) {
    GameObject* go = GameObject::Create("Player");
    go->AddComponent<HumanoidRig>();
    struct Counter : Behaviour {
        int shots = 0;
        // The short circuit counts only "ShootGun". The increment gives a nonzero number, so the
        // handler returns true for a shot and false for other messages.
        bool OnMessage(const std::string& name, const std::any&) override { return name == "ShootGun" && ++shots; }
    };
    auto* counter = go->AddComponent<Counter>();
    auto* a = go->AddComponent<Animator>("Animators/Player");
    a->SetTrigger("Aim_MachineGun");
    // Half a second lets the aim pose get under way before shooting is asked for.
    a->Advance(0.5);
    a->SetBool("Shoot", true);
    for (int i = 0; i < 60; ++i) a->Advance(1.0 / 60);
    // A full second has passed with Shoot held, yet no event may come from a layer whose weight is
    // still zero.
    EXPECT_EQ(counter->shots, 0) << "the shooting layer is off";
    a->SetLayerWeight(1, 1);
    for (int i = 0; i < 60; ++i) a->Advance(1.0 / 60);
    // The window covers one simulated second, 60 steps of 1/60 s. The range of 6 to 9 leaves room
    // for where in the clip's loop the second happens to begin.
    EXPECT_GE(counter->shots, 6) << "a rifle fires several times a second";
    EXPECT_LE(counter->shots, 9);
    a->SetBool("Shoot", false);
    // The count is taken after Shoot goes off but before time moves, so even one shot in the
    // following second fails the test.
    const int held = counter->shots;
    for (int i = 0; i < 60; ++i) a->Advance(1.0 / 60);
    EXPECT_EQ(counter->shots, held);
}

TEST_F(AnimationContent, CharactersComeFromTemplatesAndCopiesKeepTheirOwnSkeleton) {
    std::string error;
    // The effector names its target by the child's id, "grip", while the checks below find the
    // same object by its name, "Grip". This covers the step from id to live object.
    auto t = Template::Parse(R"({
      "name": "Enemy",
      "components": [
        { "type": "HumanoidRig" },
        { "type": "Animator", "controller": "Animators/Enemy", "updateMode": "UnscaledTime", "speed": 0.5 },
        { "type": "FullBodyBipedIK", "weight": 0, "leftHand": { "target": "grip", "positionWeight": 0.5 } },
        { "type": "AimIK", "chain": "Head", "weight": 0 }
      ],
      "children": [ { "id": "grip", "name": "Grip", "transform": { "position": [0.3, 1.2, 0.4] } } ] })",
                             "test-enemy.json", &error);
    ASSERT_NE(t, nullptr) << error;
    GameObject* a = Instantiate(*t);
    ASSERT_NE(a, nullptr);
    auto* animator = a->GetComponent<Animator>();
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::UnscaledTime);
    EXPECT_EQ(animator->speed, 0.5f);
    EXPECT_NE(a->GetComponent<FullBodyBipedIK>()->rig(), nullptr);
    // The template gives only the chain's name and no bones, so a list of two shows that the
    // component worked them out from the skeleton.
    EXPECT_EQ(a->GetComponent<AimIK>()->bones.size(), 2u) << "the head chain: neck and head";
    const IKEffector& grip = a->GetComponent<FullBodyBipedIK>()->leftHand;
    EXPECT_EQ(grip.target.Get(), a->transform()->Find("Grip"));
    EXPECT_EQ(grip.positionWeight, 0.5f);

    // This copies a live object, not the template, so its components arrive with references
    // already set. Those references must be turned to the copy's own children.
    GameObject* b = Instantiate(a);
    ASSERT_NE(b, nullptr);
    // The two children are the Grip and the skeleton. A third would mean that the copied rig
    // component had built a second skeleton beside the copied one.
    EXPECT_EQ(b->transform()->childCount(), 2) << "the copy binds the copied skeleton instead of building another";
    EXPECT_EQ(b->GetComponent<FullBodyBipedIK>()->leftHand.target.Get(), b->transform()->Find("Grip"))
        << "the effector follows the copy's own goal";
    Transform* headA = a->GetComponent<HumanoidRig>()->GetBone(HumanBone::Head);
    Transform* headB = b->GetComponent<HumanoidRig>()->GetBone(HumanBone::Head);
    ASSERT_NE(headB, nullptr);
    EXPECT_TRUE(headB->IsChildOf(b->transform()));

    // Each animator moves its own bones.
    a->GetComponent<Animator>()->SetEnabled(false);
    // The first character's animator is off by now, so this turn must survive unchanged. That is
    // why it is compared exactly further down and not within a tolerance.
    const glm::quat before = headA->localRotation();
    b->GetComponent<Animator>()->SetTrigger("Cover_Crouch_YereComelme");
    // Game time is given as zero and real time as 0.05 s a step. The copy moves only if it also
    // took over UnscaledTime from the character it was made from.
    for (int i = 0; i < 30; ++i) AnimationSystem::Get().Update(0.0, 0.05);
    // The head is compared with the identity, meaning no local turn at all. A real bend is needed
    // here, since the next check would also hold if neither character moved.
    EXPECT_GT(QuatAngle(headB->localRotation(), glm::quat(1, 0, 0, 0)), 5.0f);
    EXPECT_EQ(headA->localRotation(), before);
}

TEST_F(AnimationContent, TheDodgePoseSceneBendsTheBodyTowardsItsControlPoints) {
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneNow("DodgePose", &error)) << error;
    GameObject* player = World::Get().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* ik = player->GetComponent<FullBodyBipedIK>();
    ASSERT_NE(ik, nullptr);
    // A few ordinary frames, with game and real time equal, let the animator pose the body and the
    // IK pull it to its goals before positions are read.
    for (int i = 0; i < 3; ++i) AnimationSystem::Get().Update(1.0 / 60, 1.0 / 60);
    // The head point was dragged 0.4 to the character's left (-X): the head follows it over.
    EXPECT_LT(ik->head()->position().x, -0.2f);
    // The right hand and left foot must land within 0.01 of their goals. The body, which the limbs
    // pull on as well, is allowed 0.02.
    EXPECT_LT(glm::length(ik->rightHandBone()->position() - ik->rightHand.GoalPosition()), 0.01f);
    EXPECT_LT(glm::length(ik->leftFootBone()->position() - ik->leftFoot.GoalPosition()), 0.01f);
    EXPECT_LT(glm::length(ik->rootNode()->position() - ik->body.GoalPosition()), 0.02f);
}

// Every name the game sends, played for three seconds on every layer the game
// turns on: no character holds both arms straight out for more than a second,
// but for the moves that mean it (the spins, the beam walk's balance and the
// chicken dance throw the arms out on purpose).
TEST_F(AnimationContent, NoCharacterStandsInTheRestPose) {
    const std::vector<std::string> deliberate = {"Tornado", "Walk_Beam", "BreakDance_Flair", "BD_Flair", "ChickenDance",
                                                 "Parkour_WallRun", "Parkour_DiagonalWallRun"};
    for (const ControllerNames& c : GameNames()) {
        if (std::string(c.controller) == "Animators/PlayerWeaponRig") continue;   // no clips: the gun models
        std::vector<std::string> names = c.triggers;
        // The empty string stands for "send no trigger". It fits in the same loop because no
        // trigger has an empty name.
        names.insert(names.begin(), "");   // the default states, before anything is asked
        // The base layer alone, every layer on, and the second (aiming, shooting) alone on top.
        for (int layersOn : {0, 1, 2})
        for (const std::string& t : names) {
            // Names are matched whole, so "BreakDance_Flair" being listed does not excuse another
            // break dance. A new move with level arms has to be added to the list by its full
            // name.
            if (std::find(deliberate.begin(), deliberate.end(), t) != deliberate.end()) continue;
            // With one layer there is nothing to switch on, and modes 1 and 2 would only repeat
            // mode 0.
            if (layersOn && c.layers == 1) continue;
            SCOPED_TRACE(std::string(c.controller) + " " + (t.empty() ? "(default)" : t) +
                         (layersOn == 1 ? " with every layer on" : layersOn == 2 ? " with the second layer on" : ""));
            // A new character for each name and layer mode keeps the pose and state of one run
            // from leaking into the next.
            GameObject* go = GameObject::Create("Character");
            auto* rig = go->AddComponent<HumanoidRig>();
            go->AddComponent<EventSink>();
            auto* a = go->AddComponent<Animator>(c.controller);
            ASSERT_NE(a->controller(), nullptr);
            // In mode 0 the condition stops the loop at once and the layers keep the weights the
            // controller gives them. Mode 1 sets each upper layer to 1. Mode 2 sets layer 1 to 1
            // and the rest to 0, so the enemy's four layers get 1, 0, 0 above the base.
            for (int l = 1; layersOn && l < a->layerCount(); ++l) a->SetLayerWeight(l, layersOn == 1 || l == 1 ? 1.0f : 0.0f);
            if (!t.empty()) a->SetTrigger(t);
            double held = 0, longest = 0;
            for (int i = 0; i < 60; ++i) {
                a->Advance(0.05);
                // The time adds up only over consecutive samples, and one sample with the arms out
                // of line starts it again from zero. A swing that passes through the level pose is
                // thus not counted against a move.
                held = PoseTesting::BothArmsOutLevel(*rig) ? held + 0.05 : 0;
                longest = std::max(longest, held);
            }
            // Samples are 0.05 s apart, so 21 in a row, 1.05 s, are enough to fail out of the 60
            // taken.
            EXPECT_LE(longest, 1.0) << "arms level with the shoulders for " << longest << " s";
            DestroyImmediate(go);
        }
    }
}
