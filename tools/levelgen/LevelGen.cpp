#include "tools/levelgen/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace LevelGen {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;

// A small, fixed random source: the same level number gives the same level on
// every machine (the standard engines' distributions are not portable).
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint32_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

// Numbers are written with two decimals at most, so the files read well.
double R(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;   // no "-0.0"
}
Json Vec(double x, double y, double z) { return Json::array({R(x), R(y), R(z)}); }

struct P2 {
    double x = 0, z = 0;
};
P2 Dir(double yawDegrees) {
    const double a = yawDegrees * kPi / 180.0;
    return {std::sin(a), std::cos(a)};
}
P2 Add(P2 a, P2 d, double s) { return {a.x + d.x * s, a.z + d.z * s}; }

Json Transform(P2 p, double y, double yaw) {
    Json t;
    t["position"] = Vec(p.x, y, p.z);
    if (R(yaw) != 0.0) t["rotation"] = Vec(0, yaw, 0);
    return t;
}
Json LocalTransform(double x, double y, double z, double yaw = 0.0, double scale = 1.0) {
    Json t;
    t["position"] = Vec(x, y, z);
    if (R(yaw) != 0.0) t["rotation"] = Vec(0, yaw, 0);
    if (scale != 1.0) t["scale"] = Vec(scale, scale, scale);
    return t;
}
Json Object(const std::string& name) {
    Json o;
    o["name"] = name;
    return o;
}
Json TriggerBox(double width, double height, double depth) {
    return Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec(0, height / 2, 0)},
                {"size", Vec(width, height, depth)}};
}
Json SolidBox(double width, double height, double depth, double centerY) {
    return Json{{"type", "BoxCollider"}, {"center", Vec(0, centerY, 0)}, {"size", Vec(width, height, depth)}};
}

const char* const kEnemyTypes[] = {"footballer", "gangster", "jeans_guy", "jeans_guy_orange", "jeans_guy_red",
                                   "jeans_guy_yellow", "polisman", "rapper", "streamer", "wisenheimer",
                                   "Basketball_player", "Blonde", "Cheerleader", "Girl", "Joker", "Jordan", "Maid",
                                   "Ninja"};
constexpr int kEnemyTypeCount = sizeof(kEnemyTypes) / sizeof(kEnemyTypes[0]);

// --- The plan of a level ----------------------------------------------------------------------

enum class Leg { Ground, Beam };

struct CheckpointPlan {
    int enemies = 1;
    bool boss = false;
    Leg leg = Leg::Ground;   // the way in
    double turn = 0;         // degrees the way in turns from the previous leg
    double length = 16;
};

struct LevelPlan {
    std::string name;
    std::vector<CheckpointPlan> checkpoints;
    std::string dodgeAtFirst = "DodgeFirst";
    std::string startAtFirst = "None";
    std::string awarenessAtFirst = "Aware";
    double animationLength = 4.0;
    uint64_t seed = 0;
    /// The level number the enemies' weapons follow (a Matrix challenge counts as a late level).
    int levelNo = 1;
};

int EnemiesFor(int levelNo, Rng& rng) { return std::min(4, 1 + std::min(levelNo / 10, 2) + rng.Below(2)); }

LevelPlan PlanLevel(int n) {
    LevelPlan plan;
    plan.name = "Level" + std::to_string(n);
    plan.seed = static_cast<uint64_t>(n);
    plan.levelNo = n;
    Rng rng(plan.seed);
    const std::string archetype = ArchetypeOf(n);
    auto add = [&](int enemies) {
        CheckpointPlan c;
        c.enemies = enemies;
        c.length = 14 + rng.Below(5);
        plan.checkpoints.push_back(c);
        return &plan.checkpoints.back();
    };

    if (n == 1) {
        add(1);
    } else if (archetype == std::string("straight")) {
        add(EnemiesFor(n, rng));
        add(EnemiesFor(n, rng));
    } else if (archetype == std::string("turn")) {
        add(EnemiesFor(n, rng));
        add(EnemiesFor(n, rng))->turn = rng.Below(2) ? 90 : -90;
        add(EnemiesFor(n, rng))->turn = rng.Below(3) == 0 ? 0 : (rng.Below(2) ? 45 : -45);
    } else if (archetype == std::string("beam")) {
        add(EnemiesFor(n, rng));
        CheckpointPlan* beam = add(EnemiesFor(n, rng));
        beam->leg = Leg::Beam;
        beam->length = 20;
    } else if (archetype == std::string("several")) {
        const int count = n >= 11 ? 4 : 3;
        for (int i = 0; i < count; ++i) add(EnemiesFor(n, rng))->turn = i > 0 && rng.Below(3) == 0 ? 30 : 0;
    } else {   // boss finale: two checkpoints of guards, then the boss with one or two of them
        add(EnemiesFor(n, rng));
        add(EnemiesFor(n, rng))->turn = rng.Below(2) ? 60 : -60;
        CheckpointPlan* last = add(1 + rng.Below(2));
        last->boss = true;
        last->length = 18;
    }

    if (n > 5 && n % 11 == 9) plan.dodgeAtFirst = "DodgeAlways";
    else if (n > 5 && n % 7 == 4) plan.dodgeAtFirst = "ShootFirst";
    if (n > 5 && n % 6 == 5) {
        plan.startAtFirst = "Twerk";
        plan.animationLength = 3.5;
    } else if (n > 5 && n % 9 == 8) {
        plan.startAtFirst = "BreakDance";
        plan.animationLength = 4.0;
    }
    if (n % 4 == 2) plan.awarenessAtFirst = "UnAware";
    return plan;
}

LevelPlan PlanMatrix(int n) {
    LevelPlan plan;
    plan.name = "Matrix" + std::to_string(n);
    plan.seed = 1000 + static_cast<uint64_t>(n);
    plan.levelNo = 8 + 2 * n;
    CheckpointPlan c;
    c.enemies = std::min(4, 2 + n / 2);
    c.length = 14;
    plan.checkpoints.push_back(c);
    if (n >= 3) {
        CheckpointPlan d = c;
        d.turn = n % 2 ? 45 : -45;
        plan.checkpoints.push_back(d);
    }
    return plan;
}

// Objects one member a line, arrays of plain values on one line: a template
// stays readable and its diffs small.
void Write(const Json& j, int depth, std::string& out) {
    const std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
    const std::string closePad(static_cast<size_t>(depth) * 2, ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += pad + Json(it.key()).dump() + ": ";
            Write(it.value(), depth + 1, out);
        }
        out += "\n" + closePad + "}";
    } else if (j.is_array()) {
        const bool plain = std::none_of(j.begin(), j.end(), [](const Json& e) { return e.is_structured(); });
        if (plain) {
            out += "[";
            for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            if (i) out += ",\n";
            out += pad;
            Write(j[i], depth + 1, out);
        }
        out += "\n" + closePad + "]";
    } else {
        out += j.dump();
    }
}

// --- Building the template --------------------------------------------------------------------

Json GroundSegment(const std::string& name, P2 from, P2 to, double width) {
    const double dx = to.x - from.x, dz = to.z - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    const double yaw = std::atan2(dx, dz) * 180.0 / kPi;
    Json o = Object(name);
    o["transform"] = Transform({(from.x + to.x) / 2, (from.z + to.z) / 2}, 0, yaw);
    o["components"] = Json::array({SolidBox(width, 0.2, length, -0.1)});
    return o;
}

// A small hash of a text (FNV-1a), to seed each enemy's own choices: its weapon
// and moves vary without moving anything else of the level.
uint64_t Hash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Weapons come in with the levels: pistols first, then machine guns, thrown
// knives and rocks, then bows and ninja stars. Shotguns and rifles never fire,
// so they are left out.
const char* WeaponFor(int levelNo, Rng& rng) {
    static const char* const kWeapons[] = {"Pistol", "MachineGun", "Knife", "Rock", "Arrow", "NinjaStar"};
    const int available = levelNo <= 3 ? 1 : levelNo <= 7 ? 2 : levelNo <= 12 ? 4 : 6;
    return kWeapons[rng.Below(available)];
}

const char* const kIdleAnimations[] = {"Stand_IdleGibiAyaktaDuruyor", "StandCheer_1_AyaktaIkiElSallaHavaya",
                                       "StandCheer_2_AyaktaTekElCosku", "StandClap_AyaktaIkiElSakSakHafif",
                                       "SwingDance_TrollDanceElKolBacak", "ChickenDance"};
const char* const kCoverMoves[] = {"Cover_Crouch_YereComelme", "Cover_EvadeLeft_SolArkayaDonerekJump",
                                   "Cover_EvadeRight_SagArkayaDonerekJump", "Cover_JumpAwayLeft_TamSolaYereYatisKacisi",
                                   "Cover_JumpAwayRight_TamSagaYereYatisKacisi", "Cover_BackFlip",
                                   "Cover_ProneRoll_YerdeSagaYuvarlanma", "Cover_WalkBack"};

// The enemy's gun: a model with its muzzles (one for a pistol, two for a machine gun).
Json GunObject(const std::string& id, const std::string& name, int muzzles) {
    Json gun = Object(name);
    gun["id"] = id + "_gun";
    gun["layer"] = "Enemy";
    Json effects = Json::array(), children = Json::array();
    for (int m = 0; m < muzzles; ++m) {
        Json muzzle = Object("Muzzle" + std::to_string(m + 1));
        muzzle["id"] = id + "_muzzle" + std::to_string(m + 1);
        muzzle["layer"] = "Enemy";
        muzzle["transform"] = LocalTransform(muzzles > 1 ? (m ? 0.05 : -0.05) : 0.0, 0.04, 0.2);
        effects.push_back(muzzle["id"]);
        children.push_back(muzzle);
    }
    gun["components"] = Json::array({
        Json{{"type", "Gun"}, {"EffectTransform", effects}, {"GunName", name}},
        Json{{"type", "Rigidbody"}, {"mass", 1}, {"isKinematic", true}},
        Json{{"type", "BoxCollider"}, {"size", Vec(0.05, 0.12, muzzles > 1 ? 0.4 : 0.22)}},
    });
    gun["children"] = children;
    return gun;
}

// One enemy as its root, the group holding its character (the model container,
// with the look named by its type), the body parts, the weapon holder and the
// health bar over it.
// With `allSkins` the character carries the skin of every type, as the enemy
// templates do; a level's enemy carries only its own.
Json EnemyObject(const std::string& id, const std::string& type, double x, double z, bool boss, int levelNo,
                 bool allSkins = false, const std::string& fixedWeapon = "") {
    Rng rng(Hash(id) ^ static_cast<uint64_t>(levelNo));
    const std::string weapon = !fixedWeapon.empty() ? fixedWeapon : boss ? "MachineGun" : WeaponFor(levelNo, rng);
    const bool gun = weapon == "Pistol" || weapon == "MachineGun";

    Json hand = Object("Hand");
    hand["id"] = id + "_hand";
    hand["layer"] = "Enemy";
    Json shooter = Object("Shooter");
    shooter["id"] = id + "_holder";
    shooter["layer"] = "Enemy";
    shooter["transform"] = LocalTransform(0.25, 1.35, 0.3);
    Json holder{{"type", "Shooter"},
                {"ArrowParent", id + "_hand"},
                {"ArrowTemplate", "Projectiles/EnemyArrow"},
                {"Knife", "Projectiles/Knife"},
                {"Rock", "Projectiles/Rock"},
                {"NinjaStar", "Projectiles/NinjaStar"},
                {"ThrowableParent", id + "_hand"},
                {"Bullet", "Projectiles/EnemyBullet"}};
    Json held = Json::array({hand});
    if (gun) {
        held.push_back(GunObject(id, weapon, weapon == "MachineGun" ? 2 : 1));
        holder["Gun"] = id + "_gun";
        if (weapon == "Pistol") holder["Pistol"] = id + "_gun";
    } else if (weapon == "Arrow") {
        Json bow = Object("Bow");
        bow["id"] = id + "_bow";
        bow["layer"] = "Enemy";
        held.push_back(bow);
        holder["Arrow"] = id + "_bow";
    }
    shooter["components"] = Json::array({holder});
    shooter["children"] = held;

    // The character: the humanoid rig with its animator and its ragdoll (the body
    // parts on "EnemyRagdoll", tagged "RagdollEnemy", the head's object named
    // "Head"), and the skin of its type as the one look the root chooses from.
    auto skin = [](const std::string& name) {
        Json o = Object(name);
        o["components"] = Json::array({Json{{"type", "HumanoidSkin"}}});
        return o;
    };
    Json looks = Json::array();
    if (allSkins) {
        for (const char* t : kEnemyTypes) looks.push_back(skin(t));
        looks.push_back(skin("Agent_Smith"));
    } else {
        looks.push_back(skin(type));
    }
    Json character = Object("Character");
    character["id"] = id + "_character";
    character["tag"] = "RagdollEnemy";
    character["layer"] = "Enemy";
    if (boss) character["transform"] = LocalTransform(0, 0, 0, 0, 1.35);
    character["components"] = Json::array({
        Json{{"type", "Enemy"}, {"id", id + "_enemy"}},
        Json{{"type", "CapsuleCollider"}, {"center", Vec(0, 0.9, 0)}, {"radius", 0.3}, {"height", 1.8}},
        Json{{"type", "HumanoidRig"}},
        Json{{"type", "Animator"}, {"controller", "Animators/Enemy"}},
        Json{{"type", "Ragdoll"}, {"partTag", "RagdollEnemy"}, {"partLayer", "EnemyRagdoll"}, {"startMode", "Kinematic"}},
    });
    looks.push_back(shooter);
    character["children"] = looks;

    Json models = Object("Models");
    models["children"] = Json::array({character});

    Json fill = Object("Fill");
    fill["id"] = id + "_fill";
    Json bar = Object("HealthBar");
    bar["transform"] = LocalTransform(0, boss ? 3.4 : 2.5, 0);
    bar["components"] = Json::array({Json{{"type", "HealthBar"}, {"healthBarTransform", id + "_fill"}}});
    bar["children"] = Json::array({fill});

    Json settings{{"type", "EnemyRoot"},
                  {"IsBOSS", boss},
                  {"CurrentEnemyType", type},
                  {"EnemyGunType", weapon},
                  {"IdleAnimation", kIdleAnimations[rng.Below(6)]},
                  {"DodgeAction", levelNo > 10 ? kCoverMoves[rng.Below(8)] : "Idle"},
                  {"CurrentEnemy", id + "_enemy"},
                  {"layers", Json::array({"EnemyRagdoll"})},
                  {"EnemyRootTransforms", Json::array({id + "_character"})}};
    Json root = Object(boss ? "Boss" : "Enemy_" + id);
    root["id"] = id;
    root["transform"] = LocalTransform(x, 0, z, 180);   // facing the way in
    root["components"] = Json::array({settings});
    root["children"] = Json::array({models, bar});
    return root;
}

Json ChestObject(const std::string& prefix) {
    Json box = Object("ChestKutu");
    box["id"] = prefix + "_box";
    box["transform"] = LocalTransform(0, 0.3, 0);
    Json lid = Object("ChestKapak");
    lid["id"] = prefix + "_lid";
    lid["transform"] = LocalTransform(0, 0.6, -0.3);
    Json main = Object("ChestMain");
    main["id"] = prefix + "_main";
    main["children"] = Json::array({box, lid});
    Json effect = Object("ExplosionEffect");
    effect["id"] = prefix + "_effect";
    effect["active"] = false;
    effect["transform"] = LocalTransform(0, 0.8, 0);

    Json chest = Object("Chest");
    chest["id"] = prefix + "_chestgo";
    chest["transform"] = LocalTransform(2.5, 0, 1.5, -90);
    chest["components"] = Json::array({Json{{"type", "Chest"},
                                            {"id", prefix + "_chest"},
                                            {"ChestMain", prefix + "_main"},
                                            {"ChestKapak", prefix + "_lid"},
                                            {"ChestKutu", prefix + "_box"},
                                            {"ExplosionEffect", prefix + "_effect"}}});
    chest["children"] = Json::array({main, effect});
    return chest;
}

Json CheckpointGroup(int index, const CheckpointPlan& plan, P2 at, double yaw, int levelNo, Rng& rng) {
    // Two digits, so that string order of the groups is play order.
    const std::string number = (index + 1 < 10 ? "0" : "") + std::to_string(index + 1);
    const std::string p = "cp" + std::to_string(index + 1);

    // The enemies stand beyond the checkpoint, spread across the way in.
    Json enemies = Object("Enemies");
    enemies["transform"] = LocalTransform(0, 0, 6);
    Json enemyList = Json::array();
    Json ids = Json::array();
    const int guards = plan.enemies;
    for (int j = 0; j < guards; ++j) {
        const std::string id = p + "_e" + std::to_string(j + 1);
        const double x = (j - (guards - 1) / 2.0) * 2.2;
        const double z = rng.Below(3) * 0.5;
        enemyList.push_back(EnemyObject(id, kEnemyTypes[rng.Below(kEnemyTypeCount)], x, z, false, levelNo));
        ids.push_back(id);
    }
    if (plan.boss) {
        const std::string id = p + "_boss";
        enemyList.push_back(EnemyObject(id, "Agent_Smith", 0, 3, true, levelNo));
        ids.push_back(id);
    }
    enemies["children"] = enemyList;

    // Every checkpoint holds its hostage slot; the level decides where one stays.
    Json hostage = Object("Hostage");
    hostage["id"] = p + "_hostage";
    hostage["tag"] = "RagdollHostage";
    hostage["layer"] = "Hostage";
    hostage["transform"] = LocalTransform(guards % 2 ? 1.1 : 0, 0, 6.8, 180);
    hostage["components"] = Json::array({
        Json{{"type", "Hostage"}, {"id", p + "_hostagec"}},
        Json{{"type", "CapsuleCollider"}, {"center", Vec(0, 0.9, 0)}, {"radius", 0.3}, {"height", 1.8}},
    });

    Json shooter = Object("TriggerShooter");
    shooter["transform"] = LocalTransform(0, 0, -5);
    shooter["components"] =
        Json::array({TriggerBox(8, 3, 1), Json{{"type", "TriggerShooter"}, {"id", p + "_shooter"}, {"EnemiesAtThisPoint", ids}}});

    auto marker = [&](const std::string& name, const std::string& id, bool active, Json transform) {
        Json o = Object(name);
        o["id"] = p + "_" + id;
        if (!active) o["active"] = false;
        o["transform"] = std::move(transform);
        return o;
    };
    Json checkpoint = Object("Checkpoint");
    checkpoint["components"] = Json::array({
        TriggerBox(6, 3, 1),
        Json{{"type", "Checkpoint"},
             {"id", p},
             {"ConfettiGO", p + "_confetti"},
             {"spFinal", p + "_final"},
             {"ShooterTrigger", p + "_shooter"},
             {"Hostages", Json::array({p + "_hostagec"})},
             {"Chest", p + "_chest"},
             {"ChestGO", p + "_chestgo"},
             {"ParaciklerGO", p + "_coins"},
             {"PhoneBooth", p + "_booth"}},
    });
    checkpoint["children"] = Json::array({
        marker("Confetti", "confetti", false, LocalTransform(0, 2.5, 0)),
        marker("FinalMarker", "final", true, LocalTransform(0, 0.01, 0)),
        marker("Coins", "coins", true, LocalTransform(-2.5, 0, 1.5)),
        ChestObject(p),
        marker("PhoneBooth", "booth", false, LocalTransform(2.5, 0, 1.5, -90)),
    });

    Json group = Object(number + "_Checkpoint");
    group["transform"] = Transform(at, 0, yaw);
    group["children"] = Json::array({shooter, checkpoint, enemies, hostage});
    return group;
}

std::string Build(const LevelPlan& plan) {
    Rng rng(plan.seed * 31 + 7);
    Json level = Object(plan.name);
    level["components"] = Json::array({Json{{"type", "Level"},
                                            {"PlayerDodgeAtFirstCP", plan.dodgeAtFirst},
                                            {"PlayerStartTypeAtFirstCP", plan.startAtFirst},
                                            {"EnemyAwarenessAtFirstCP", plan.awarenessAtFirst},
                                            {"AnimationLengthBeforeDodge", plan.animationLength}}});

    Json track = Object("Track");
    Json segments = Json::array();
    Json groups = Json::array();
    P2 from{0, 0};
    double yaw = 0;
    for (size_t i = 0; i < plan.checkpoints.size(); ++i) {
        const CheckpointPlan& c = plan.checkpoints[i];
        yaw += c.turn;
        const P2 d = Dir(yaw);
        const P2 to = Add(from, d, c.length);
        const std::string leg = "Leg" + std::to_string(i + 1);
        // Ground from a little behind the start of the leg to beyond the enemies.
        if (c.leg == Leg::Beam) {
            const P2 beamStart = Add(from, d, 3), beamEnd = Add(to, d, -7);
            segments.push_back(GroundSegment(leg, Add(from, d, -2), beamStart, 4));
            segments.push_back(GroundSegment("Beam", beamStart, beamEnd, 0.4));
            segments.push_back(GroundSegment(leg + "_End", beamEnd, Add(to, d, 10), 4));
        } else {
            segments.push_back(GroundSegment(leg, Add(from, d, -2), Add(to, d, 10), c.enemies > 3 ? 10 : 8));
        }
        groups.push_back(CheckpointGroup(static_cast<int>(i), c, to, yaw, plan.levelNo, rng));
        from = to;
    }
    track["children"] = segments;

    Json placeholder = Object("Player_Dull");
    placeholder["tag"] = "Player_Dull";
    placeholder["transform"] = LocalTransform(0, 1, 0);

    Json children = Json::array({track, placeholder});
    for (auto& g : groups) children.push_back(std::move(g));
    level["children"] = children;
    std::string text;
    Write(level, 0, text);
    return text + "\n";
}

} // namespace

const char* ArchetypeOf(int levelNo) {
    switch (levelNo % 5) {
    case 0: return "boss";
    case 1: return "several";
    case 2: return "turn";
    case 3: return "straight";
    default: return "beam";
    }
}

// A template of one enemy, placed at its own origin.
std::string EnemyTemplate(const std::string& name, const std::string& type, bool boss, const std::string& weapon) {
    Json enemy = EnemyObject(name, type, 0, 0, boss, 1, true, weapon);
    enemy["name"] = name;
    enemy.erase("id");
    enemy["transform"] = LocalTransform(0, 0, 0);
    std::string text;
    Write(enemy, 0, text);
    return text + "\n";
}

std::map<std::string, std::string> GenerateAll() {
    std::map<std::string, std::string> files;
    // Every type's skin on one character, the root choosing by CurrentEnemyType.
    for (const char* weapon : {"Pistol", "MachineGun", "Knife", "Rock", "Arrow", "NinjaStar"})
        files[std::string("Enemies/Enemy_") + weapon + ".json"] = EnemyTemplate(std::string("Enemy_") + weapon, "gangster", false, weapon);
    files["Enemies/Boss.json"] = EnemyTemplate("Boss", "Agent_Smith", true, "MachineGun");
    for (int n = 1; n <= kLevelCount; ++n) files["Levels/Level" + std::to_string(n) + ".json"] = Build(PlanLevel(n));
    for (int n = 1; n <= kMatrixCount; ++n) files["Levels/Matrix" + std::to_string(n) + ".json"] = Build(PlanMatrix(n));
    return files;
}

} // namespace LevelGen
