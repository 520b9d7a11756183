#include "tools/levelgen/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Random.h"

namespace LevelGen {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;

// A small, fixed random source: the same level number gives the same level on
// every machine (the standard engines' distributions are not portable).
class Rng {
public:
    explicit Rng(uint64_t seed) : source_(seed) {}
    uint32_t Next() { return static_cast<uint32_t>(source_.NextU64() >> 32); }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    Engine::XorShiftSource source_;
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
    bool barrel = false;     // an explosive barrel beside the guards
    bool fragile = false;    // a fragile crate stack beside an end guard, its pieces deadly to guards
    int bystander = 0;       // 0 none, 1 seated, 2 dancing beside the checkpoint
    bool bystanderWoman = true;
    int dance = 0;           // which of the bystander animator's five dances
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
    /// An entry of the overriding colour list the level is painted with, instead
    /// of the one its number picks.
    std::optional<int> colorNo;
    bool rain = false;          // rain falling round the player all the way
    bool movingRoad = false;    // a busy road far below beside the first leg
    bool vehicle = false;       // a van crossing the first leg, gone as the run starts
};

int EnemiesFor(int levelNo, Rng& rng) { return std::min(4, 1 + std::min(levelNo / 10, 2) + rng.Below(2)); }

// Every fifth level ends with a boss: it stands apart from the levels around
// it in a colour set of its own, taken in turn from the overriding list
// (night, candy, sunflower, mint, overcast; never entry 11, the all-green one).
std::optional<int> BossColorNo(int n) {
    if (n % 5 != 0) return std::nullopt;
    static const int kSets[] = {6, 9, 7, 10, 8};
    return kSets[(n / 5 - 1) % 5];
}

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
        // Past level 40 the straight runs grow a third stop (drawn after the others,
        // so the first two keep their layout).
        if (n > 40) add(EnemiesFor(n, rng));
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

    // Past level 20 a checkpoint of three or more guards may have an explosive barrel
    // beside them: one shot there takes down the nearest two. Its own random source,
    // so that the levels before keep their layouts.
    if (n > 20) {
        Rng barrels(plan.seed * 977 + 5);
        for (CheckpointPlan& c : plan.checkpoints)
            if (c.enemies >= 3 && !c.boss && barrels.Below(2)) c.barrel = true;
    }

    // From level 4 on a checkpoint may have a bystander at the edge of the ground,
    // seated or dancing, who runs off screaming at the first shot. Its own random
    // source too.
    if (n >= 4) {
        Rng crowd(plan.seed * 613 + 29);
        for (CheckpointPlan& c : plan.checkpoints) {
            if (c.boss || crowd.Below(3) != 0) continue;
            c.bystander = 1 + crowd.Below(2);
            c.bystanderWoman = crowd.Below(2) == 0;
            c.dance = crowd.Below(5);
        }
    }

    // Past level 8 a checkpoint of two or more guards may have a stack of fragile
    // crates beside its end guard: a shot breaks it and the falling pieces kill the
    // guard they land on. More of them past level 40.
    if (n > 8) {
        Rng fragile(plan.seed * 389 + 11);
        const int oneIn = n > 40 ? 2 : 3;
        for (CheckpointPlan& c : plan.checkpoints)
            if (c.enemies >= 2 && !c.boss && fragile.Below(oneIn) == 0) c.fragile = true;
    }

    // The set round the run: rain on some levels, a busy road below, a van that
    // drives off across the way as the run starts. Their own random source.
    {
        Rng scenery(plan.seed * 263 + 3);
        plan.rain = n >= 5 && scenery.Below(4) == 0;
        plan.movingRoad = n >= 3 && scenery.Below(3) == 0;
        plan.vehicle = n >= 6 && scenery.Below(4) == 0;
    }

    // Never DodgeAlways: its enemies fire again after every dodge and the player
    // never gets to shoot, so nothing could clear the checkpoint.
    if (n > 5 && n % 7 == 4) plan.dodgeAtFirst = "ShootFirst";
    if (n > 5 && n % 6 == 5) {
        plan.startAtFirst = "Twerk";
        plan.animationLength = 3.5;
    } else if (n > 5 && n % 9 == 8) {
        plan.startAtFirst = "BreakDance";
        plan.animationLength = 4.0;
    }
    if (n % 4 == 2) plan.awarenessAtFirst = "UnAware";
    plan.colorNo = BossColorNo(n);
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

// --- Looks ---------------------------------------------------------------------------------------
//
// Renderers only: a look never carries a collider or a behaviour, so a level
// plays exactly as it would bare. Looks go on the objects they dress as mesh
// renderers, or in objects of their own named "Visual_...", a name the game
// never looks up.

// Fixed colours until levels are painted from the level's colour set. Lit from
// above, tops come out about a third lighter than written.
namespace Colours {
constexpr const char* Ground = "#BDB3A6";       // the running strip
constexpr const char* Rim = "#A08462";          // the wider slab under it, seen as its border
constexpr const char* Dash = "#A8977F";         // the line down the middle of a run-up
constexpr const char* Beam = "#7A563B";
constexpr const char* Floor = "#7BAF8E";        // far below the track
constexpr const char* Pad = "#2A948F";          // a checkpoint's platform and gate
constexpr const char* PadEdge = "#1F6F6B";
constexpr const char* PostTop = "#FFD54A";
constexpr const char* FinishLight = "#D8D8D8";
constexpr const char* FinishDark = "#26282D";
constexpr const char* Crate = "#B07A45";
constexpr const char* CrateBand = "#7E5330";
constexpr const char* Barrier = "#8A939C";
constexpr const char* BarrierStripe = "#D9A12E";
constexpr const char* Barrel = "#C24A45";
constexpr const char* BarrelRing = "#8A302C";
constexpr const char* ChestWood = "#A0522D";
constexpr const char* ChestLid = "#7A3B1F";
constexpr const char* Gold = "#F0C020";
constexpr const char* Coin = "#E8B82A";
constexpr const char* Booth = "#C0392B";
constexpr const char* BoothRoof = "#8E2A20";
constexpr const char* BoothGlass = "#BFE6F5";
constexpr const char* EmojiHappy = "#FFD23F";
constexpr const char* ExplosiveBarrel = "#D8322B";
constexpr const char* EmojiSad = "#5B8DEF";
constexpr const char* Asphalt = "#4A4D52";
constexpr const char* RoadMark = "#E8E4D8";
constexpr const char* Van = "#E9EDF0";
constexpr const char* VanStripe = "#2F7FD1";
constexpr const char* Tyre = "#222326";
} // namespace Colours

struct V3 {
    double x = 0, y = 0, z = 0;
};

// A primitive with a material colour; `size` in world units (a box's sides, a
// sphere's diameter, a cylinder's diameter and height, a plane's sides in x and
// z), placed at `offset` on its object.
Json Renderer(const char* mesh, const char* colour, V3 size, V3 offset = {}, V3 rotation = {}) {
    V3 scale = size;
    if (std::string(mesh) == "Cylinder") scale.y = size.y / 2;   // the built-in cylinder is 2 tall
    if (std::string(mesh) == "Plane") scale = {size.x / 10, 1, size.z / 10};   // and the plane 10 x 10
    Json r{{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", Json{{"color", colour}}}};
    if (offset.x != 0 || offset.y != 0 || offset.z != 0) r["meshOffset"] = Vec(offset.x, offset.y, offset.z);
    if (rotation.x != 0 || rotation.y != 0 || rotation.z != 0) r["meshRotation"] = Vec(rotation.x, rotation.y, rotation.z);
    r["meshScale"] = Vec(scale.x, scale.y, scale.z);
    return r;
}

// An object of its own holding one shape, its centre at `at`.
Json Visual(const std::string& name, V3 at, Json renderer, double yaw = 0) {
    Json o = Object("Visual_" + name);
    o["transform"] = LocalTransform(at.x, at.y, at.z, yaw);
    o["components"] = Json::array({std::move(renderer)});
    return o;
}
Json VisualBox(const std::string& name, V3 centre, V3 size, const char* colour, double yaw = 0) {
    return Visual(name, centre, Renderer("Box", colour, size), yaw);
}
// A group of looks under one object.
Json VisualGroup(const std::string& name, V3 at, Json children, double yaw = 0) {
    Json o = Object("Visual_" + name);
    o["transform"] = LocalTransform(at.x, at.y, at.z, yaw);
    o["children"] = std::move(children);
    return o;
}

// A wooden crate standing on `at` (its bottom), with a darker band round it.
Json Crate(const std::string& name, V3 at, double size, double yaw) {
    Json crate = Visual(name, {at.x, at.y + size / 2, at.z}, Renderer("Box", Colours::Crate, {size, size, size}), yaw);
    crate["children"] = Json::array({VisualBox(name + "_Band", {0, 0, 0}, {size * 1.04, size * 0.22, size * 1.04},
                                               Colours::CrateBand)});
    return crate;
}

// A barrel standing on `at`.
Json Barrel(const std::string& name, V3 at) {
    Json barrel = Visual(name, {at.x, at.y + 0.45, at.z}, Renderer("Cylinder", Colours::Barrel, {0.6, 0.9, 0.6}));
    barrel["children"] = Json::array({
        Visual(name + "_Ring1", {0, 0.22, 0}, Renderer("Cylinder", Colours::BarrelRing, {0.63, 0.07, 0.63})),
        Visual(name + "_Ring2", {0, -0.22, 0}, Renderer("Cylinder", Colours::BarrelRing, {0.63, 0.07, 0.63})),
    });
    return barrel;
}

// An explosive barrel standing on `at`: red with a yellow band, a solid collider on
// the "Destroyable" layer tagged "ExplodableObject", which a player's shot sets off.
Json ExplosiveBarrel(const std::string& name, V3 at, double radius) {
    Json barrel = Object(name);
    barrel["tag"] = "ExplodableObject";
    barrel["layer"] = "Destroyable";
    barrel["transform"] = LocalTransform(at.x, at.y, at.z);
    barrel["components"] = Json::array({
        Json{{"type", "CapsuleCollider"}, {"center", Vec(0, 0.45, 0)}, {"radius", 0.32}, {"height", 0.9}},
        Json{{"type", "ExplodingObject"}, {"ExplosionPower", 10}, {"ExplosionRadius", radius}},
    });
    Json looks = Barrel("Body", {0, 0, 0});
    looks["components"][0]["material"]["color"] = Colours::ExplosiveBarrel;
    looks["children"].push_back(Visual("Band", {0, 0, 0}, Renderer("Cylinder", Colours::PostTop, {0.62, 0.16, 0.62})));
    barrel["children"] = Json::array({looks});
    return barrel;
}

// A stack of two crates that breaks when shot: a solid collider on the "Destroyable"
// layer tagged "DestroyableObject" (what the player's shot fractures), the crates as
// its looks. The pieces fly on the layer that kills the guards they land on.
Json FragileCrates(const std::string& name, V3 at, double yaw) {
    Json o = Object(name);
    o["tag"] = "DestroyableObject";
    o["layer"] = "Destroyable";
    o["transform"] = LocalTransform(at.x, at.y, at.z, yaw);
    o["components"] = Json::array({
        SolidBox(0.9, 1.6, 0.9, 0.8),
        Json{{"type", "FragileProp"}, {"Pieces", 2}, {"Size", Vec(0.9, 1.6, 0.9)}, {"Center", Vec(0, 0.8, 0)},
             {"BurstSpeed", 3.5}},
    });
    o["children"] = Json::array({Crate("Bottom", {0, 0, 0}, 0.9, 0), Crate("Top", {0, 0.9, 0}, 0.7, 12)});
    return o;
}

// A busy road far below, beside the run: its lane marks scroll by for the whole
// level, two lines half a mark apart (the second starting half a cycle back).
Json MovingRoad(P2 at, double yaw, double length) {
    constexpr double kSpacing = 4.0, kCycle = 0.5;
    Json road = Object("MovingRoad");
    road["transform"] = Transform(at, -6.95, yaw);
    road["components"] = Json::array({Renderer("Box", Colours::Asphalt, {7, 0.06, length})});
    auto lane = [&](const std::string& name, double x, bool first) {
        Json holder = Object(name);
        holder["transform"] = LocalTransform(x, 0.04, 0);
        Json marks = Object("Marks");
        if (first) marks["transform"] = LocalTransform(0, 0, -kSpacing / 2);
        marks["components"] = Json::array({Json{{"type", "Roadmovehelper"},
                                                {"time", kCycle},
                                                {"distance", kSpacing},
                                                {"firstRoad", first},
                                                {"currentAxis", "z"}}});
        Json dashes = Json::array();
        for (int i = 0; -length / 2 + kSpacing * i < length / 2 - kSpacing; ++i)
            dashes.push_back(VisualBox("Mark" + std::to_string(i + 1), {0, 0, -length / 2 + kSpacing * (i + 0.5)},
                                       {0.25, 0.02, 1.8}, Colours::RoadMark));
        marks["children"] = dashes;
        holder["children"] = Json::array({marks});
        return holder;
    };
    road["children"] = Json::array({lane("LaneA", -1.2, false), lane("LaneB", 1.2, true)});
    return road;
}

// A van standing across the way in, its nose to one side: as the run starts it
// drives off that way, out of the player's path (it has no collider either way).
// It drives along its holder's Z, so the holder is turned the way it leaves.
Json Vehicle(P2 at, double yaw, int side) {
    Json route = Object("VehicleRoute");
    route["transform"] = Transform(at, 0, yaw + side * 90);
    Json van = Object("Vehicle");
    van["components"] = Json::array({Json{{"type", "JetMoveHelper"},
                                          {"moveMiktari", 14},
                                          {"moveTime", 1.4},
                                          {"moveDelay", 0.1}}});
    Json looks = Json::array({
        VisualBox("Body", {0, 1.05, -0.3}, {1.8, 1.5, 2.8}, Colours::Van),
        VisualBox("Cab", {0, 0.85, 1.55}, {1.8, 1.1, 1.0}, Colours::Van),
        VisualBox("Windscreen", {0, 1.15, 2.06}, {1.5, 0.45, 0.04}, Colours::BoothGlass),
        VisualBox("Stripe", {0, 1.05, -0.3}, {1.84, 0.22, 2.84}, Colours::VanStripe),
    });
    for (int w = 0; w < 4; ++w)
        looks.push_back(Visual("Wheel" + std::to_string(w + 1), {w % 2 ? 0.85 : -0.85, 0.32, w < 2 ? 1.3 : -1.1},
                               Renderer("Cylinder", Colours::Tyre, {0.64, 0.24, 0.64}, {}, {0, 0, 90})));
    van["children"] = looks;
    route["children"] = Json::array({van});
    return route;
}

// Rain that keeps over the player, a little ahead: the drops fall from a wide cone
// high above.
Json RainObject() {
    Json rain = Object("Rain");
    rain["components"] = Json::array({Json{{"type", "Rain"}, {"ekForwardTransform", 5}}});
    Json drops = Visual("Drops", {0, 10, 0},
                        Json{{"type", "ParticleSystem"},
                             {"looping", true},
                             {"duration", 1},
                             {"shape", "Cone"},
                             {"shapeAngle", 40},
                             {"shapeRadius", 7},
                             {"rateOverTime", 160},
                             {"maxParticles", 400},
                             {"startLifetime", Json::array({0.7, 0.9})},
                             {"startSpeed", Json::array({13, 16})},
                             {"startSize", Json::array({0.03, 0.05})},
                             {"startColors", Json::array({"#A9C4DE", "#8FB2D4"})},
                             {"endSizeScale", 1},
                             {"endAlpha", 0.3}});
    drops["transform"]["rotation"] = Vec(90, 0, 0);   // forward points down
    rain["children"] = Json::array({drops});
    return rain;
}

// A low concrete block with a warning stripe, for an enemy to stand behind.
Json Barrier(const std::string& name, V3 at, double width) {
    Json block = VisualBox(name, {at.x, at.y + 0.35, at.z}, {width, 0.7, 0.4}, Colours::Barrier);
    block["children"] = Json::array({VisualBox(name + "_Stripe", {0, 0.2, 0}, {width + 0.02, 0.12, 0.42},
                                               Colours::BarrierStripe)});
    return block;
}

// --- Building the template --------------------------------------------------------------------

Json GroundSegment(const std::string& name, P2 from, P2 to, double width) {
    const double dx = to.x - from.x, dz = to.z - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    const double yaw = std::atan2(dx, dz) * 180.0 / kPi;
    Json o = Object(name);
    o["transform"] = Transform({(from.x + to.x) / 2, (from.z + to.z) / 2}, 0, yaw);
    o["components"] = Json::array({SolidBox(width, 0.2, length, -0.1)});
    if (name == "Beam") {
        // A plank a little above the ground it starts over, so the two never share a surface.
        o["components"].push_back(Renderer("Box", Colours::Beam, {width, 0.24, length}, {0, -0.09, 0}));
    } else {
        // The strip as the collider has it, over a wider, deeper slab: where pieces overlap
        // the strips hide each other's slabs, so the border runs round the whole track.
        o["components"].push_back(Renderer("Box", Colours::Ground, {width, 0.2, length}, {0, -0.1, 0}));
        o["children"] = Json::array({VisualBox("Rim", {0, -0.43, 0}, {width + 0.7, 0.8, length + 0.7}, Colours::Rim)});
    }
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
// The most bullets a checkpoint's guards fire at one time.
constexpr int kMostBulletsAtOnce = 6;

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

// What an enemy wears on its head. Some types have their own hat (the
// policeman's cap); the rest draw from a street wardrobe, about three in five
// wearing one. The draw has its own seed, so dressing an enemy moves none of its
// other choices. The boss is left bare here: it wears the hat on offer.
struct Outfit {
    const char* hat = "None";
    const char* glasses = "None";
};

Outfit OutfitFor(const std::string& id, const std::string& type, bool boss, int levelNo) {
    if (boss) return {};
    static const std::map<std::string, const char*> kOwnHats = {
        {"polisman", "PoliceHat"}, {"gangster", "MafiaHat"}, {"footballer", "BaseballHat"},
        {"Basketball_player", "BaseballHat"}, {"Maid", "NurseHat"}, {"Joker", "JesterHat"},
        {"Cheerleader", "FanHat"}, {"Ninja", "None"}};
    static const char* const kHats[] = {"BaseballHat", "CowboyHat2", "DetectiveHat", "MafiaHat", "ArmyHelmet",
                                        "ConstrucionHat", "LeatherCap", "RussianHat", "PirateHat", "SafariHat",
                                        "MinerHat", "FrenchHat", "BeachHat", "BikeHelmet", "CaptainHat", "WitchHat"};
    static const char* const kGlasses[] = {"AviatorSunglasses", "WayfarerSunglasses", "ClubMasterSunglasses",
                                           "RoundGlasses", "ShieldSunglasses", "PixelSunglasses", "CyclistSunglasses",
                                           "OvalSunglasses"};
    Rng rng(Hash(id + "/outfit") ^ static_cast<uint64_t>(levelNo));
    Outfit o;
    if (const auto it = kOwnHats.find(type); it != kOwnHats.end()) o.hat = it->second;
    else if (rng.Below(5) < 3) o.hat = kHats[rng.Below(static_cast<int>(std::size(kHats)))];
    if (rng.Below(3) == 0) o.glasses = kGlasses[rng.Below(static_cast<int>(std::size(kGlasses)))];
    return o;
}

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
// With `pistolForMachineGun` a machine gun drawn for the enemy becomes a pistol
// (the draw itself still happens, so its moves stay what they were).
Json EnemyObject(const std::string& id, const std::string& type, double x, double z, bool boss, int levelNo,
                 bool allSkins = false, const std::string& fixedWeapon = "", bool pistolForMachineGun = false) {
    Rng rng(Hash(id) ^ static_cast<uint64_t>(levelNo));
    std::string weapon = !fixedWeapon.empty() ? fixedWeapon : boss ? "MachineGun" : WeaponFor(levelNo, rng);
    if (pistolForMachineGun && weapon == "MachineGun") weapon = "Pistol";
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
        // What falls on the body from a broken prop kills it.
        Json{{"type", "RagdollCollisionChecker"}},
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

    // The shared enemy templates stay bare: each level dresses its own enemies.
    const Outfit outfit = allSkins ? Outfit{} : OutfitFor(id, type, boss, levelNo);
    Json settings{{"type", "EnemyRoot"},
                  {"IsBOSS", boss},
                  {"CurrentEnemyType", type},
                  {"EnemyGunType", weapon},
                  {"IdleAnimation", kIdleAnimations[rng.Below(6)]},
                  {"DodgeAction", levelNo > 10 ? kCoverMoves[rng.Below(8)] : "Idle"},
                  {"EnemyHatType", outfit.hat},
                  {"EnemyGlassesType", outfit.glasses},
                  {"CurrentEnemy", id + "_enemy"},
                  {"layers", Json::array({"EnemyRagdoll"})},
                  {"EnemyRootTransforms", Json::array({id + "_character"})}};
    Json root = Object(boss ? "Boss" : "Enemy_" + id);
    root["id"] = id;
    root["transform"] = LocalTransform(x, 0, z, 180);   // facing the way in
    Json children = Json::array({models, bar});
    if (boss) {
        // The puff of dark smoke the boss steps out of when it enters a boss fight.
        Json effect = Object("EnemyAppearenceEffect");
        effect["id"] = id + "_appear";
        effect["active"] = false;
        effect["transform"] = Json{{"position", Vec(0, 0.2, 0)}, {"rotation", Vec(-90, 0, 0)}};   // up
        effect["components"] = Json::array({Json{{"type", "ParticleSystem"},
                                                 {"duration", 1.2},
                                                 {"shape", "Hemisphere"},
                                                 {"shapeRadius", 0.8},
                                                 {"startLifetime", Json::array({0.7, 1.2})},
                                                 {"startSpeed", Json::array({1.5, 3.5})},
                                                 {"startSize", Json::array({0.35, 0.7})},
                                                 {"startColors", Json::array({"#4B2E6B", "#2A2530", "#7D4FB0"})},
                                                 {"gravityModifier", -0.2},
                                                 {"drag", 1.5},
                                                 {"bursts", Json::array({Json{{"time", 0}, {"count", 70}}})},
                                                 {"endSizeScale", 2.2},
                                                 {"endAlpha", 0}}});
        settings["EnemyAppearenceEffect"] = id + "_appear";
        children.push_back(effect);
    }
    root["components"] = Json::array({settings});
    root["children"] = children;
    return root;
}

Json ChestObject(const std::string& prefix) {
    Json box = Object("ChestKutu");
    box["id"] = prefix + "_box";
    box["transform"] = LocalTransform(0, 0.3, 0);
    Json lid = Object("ChestKapak");
    lid["id"] = prefix + "_lid";
    lid["transform"] = LocalTransform(0, 0.6, -0.3);
    // Opening turns the lid +135 degrees about its hinge's X axis, which lifts what lies
    // towards -Z: so the lid and the box lie on the -Z side of the hinge.
    box["components"] = Json::array({Renderer("Box", Colours::ChestWood, {1.0, 0.6, 0.6}, {0, 0, -0.6})});
    box["children"] = Json::array({
        VisualBox("StrapL", {-0.32, 0, -0.6}, {0.1, 0.62, 0.62}, Colours::Gold),
        VisualBox("StrapR", {0.32, 0, -0.6}, {0.1, 0.62, 0.62}, Colours::Gold),
        VisualBox("Rim", {0, 0.27, -0.6}, {1.02, 0.06, 0.62}, Colours::ChestLid),
        VisualBox("Lock", {0, 0.15, -0.91}, {0.18, 0.22, 0.05}, Colours::Gold),
        // The treasure, hidden in the closed lid and seen once it opens.
        VisualBox("Treasure", {0, 0.31, -0.6}, {0.84, 0.06, 0.46}, Colours::Coin),
    });
    lid["components"] = Json::array({Renderer("Box", Colours::ChestLid, {1.04, 0.22, 0.64}, {0, 0.11, -0.3})});
    lid["children"] = Json::array({
        VisualBox("StrapL", {-0.32, 0.11, -0.3}, {0.1, 0.24, 0.66}, Colours::Gold),
        VisualBox("StrapR", {0.32, 0.11, -0.3}, {0.1, 0.24, 0.66}, Colours::Gold),
    });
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

// Where a hostage kneels among `guards` guards spread across the way (see
// CheckpointGroup), on side `side`: in the gap next to the middle guard, or
// between the two right and left of the middle, a little behind the front row.
V3 HostageSpot(int guards, int side) {
    const double x = guards % 2 ? 1.1 : (guards >= 2 ? 2.2 : 1.1);
    return {side * x, 0, 6.6};
}

// A hostage: the shared humanoid rig in the hostage's clothes, kneeling (its
// animator), its body parts a ragdoll on the "Hostage" layer tagged
// "RagdollHostage" (what the player's shots and the bot's aim look for), and the
// two emojis over its head, hidden until it is saved or killed.
Json HostageObject(const std::string& p, int guards) {
    auto emoji = [&](const std::string& name, const char* colour) {
        Json o = Object(name);
        o["id"] = p + "_" + name;
        o["active"] = false;
        o["transform"] = LocalTransform(0, 2.2, 0);
        o["children"] = Json::array({Visual(name + "_Face", {0, 0, 0}, Renderer("Sphere", colour, {0.45, 0.45, 0.45}))});
        return o;
    };
    Json skin = Object("hostage");
    skin["components"] = Json::array({Json{{"type", "HumanoidSkin"}}});
    Json hostage = Object("Hostage");
    hostage["id"] = p + "_hostage";
    hostage["tag"] = "RagdollHostage";
    hostage["layer"] = "Hostage";
    const V3 at = HostageSpot(guards, 1);
    hostage["transform"] = LocalTransform(at.x, at.y, at.z, 180);   // facing the way in, as the guards do
    hostage["components"] = Json::array({
        Json{{"type", "Hostage"}, {"id", p + "_hostagec"}, {"EmojiHappy", p + "_EmojiHappy"}, {"EmojiSad", p + "_EmojiSad"}},
        Json{{"type", "HumanoidRig"}},
        Json{{"type", "Animator"}, {"controller", "Animators/Hostage"}},
        Json{{"type", "Ragdoll"}, {"partTag", "RagdollHostage"}, {"partLayer", "Hostage"}, {"startMode", "Kinematic"}},
    });
    hostage["children"] = Json::array({skin, emoji("EmojiHappy", Colours::EmojiHappy), emoji("EmojiSad", Colours::EmojiSad)});
    return hostage;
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
    // A machine gun fires two at once, anything else one. Seven or more bullets from
    // the front at the same moment cover the whole body, head to feet, and no pose
    // within the control points' reach clears them all: past that, machine guns
    // from the last guard back become pistols.
    std::vector<bool> pistol(static_cast<size_t>(std::max(guards, 0)), false);
    {
        std::vector<bool> machineGun(pistol.size(), false);
        int volley = 0;
        for (int j = 0; j < guards; ++j) {
            Rng peek(Hash(p + "_e" + std::to_string(j + 1)) ^ static_cast<uint64_t>(levelNo));
            machineGun[j] = std::string(WeaponFor(levelNo, peek)) == "MachineGun";
            volley += machineGun[j] ? 2 : 1;
        }
        for (int j = guards - 1; j >= 0 && volley > kMostBulletsAtOnce; --j)
            if (machineGun[j]) {
                pistol[j] = true;
                --volley;
            }
    }
    for (int j = 0; j < guards; ++j) {
        const std::string id = p + "_e" + std::to_string(j + 1);
        const double x = (j - (guards - 1) / 2.0) * 2.2;
        const double z = rng.Below(3) * 0.5;
        enemyList.push_back(
            EnemyObject(id, kEnemyTypes[rng.Below(kEnemyTypeCount)], x, z, false, levelNo, false, "", pistol[j]));
        ids.push_back(id);
    }
    if (plan.boss) {
        const std::string id = p + "_boss";
        enemyList.push_back(EnemyObject(id, "Agent_Smith", 0, 3, true, levelNo));
        ids.push_back(id);
    }
    enemies["children"] = enemyList;

    // Every checkpoint holds its hostage slot; the level decides where one stays.
    // DressCheckpoint moves it to the side of the guards the run does not leave by.
    Json hostage = HostageObject(p, guards);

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
    Json confetti = marker("Confetti", "confetti", false, LocalTransform(0, 2.5, 0));
    Json burst = Object("Visual_Burst");
    burst["transform"] = Json{{"rotation", Vec(-90, 0, 0)}};   // the burst leaves along forward: up
    burst["components"] = Json::array({Json{{"type", "ParticleSystem"}, {"preset", "Confetti"}}});
    confetti["children"] = Json::array({burst});
    Json coins = marker("Coins", "coins", true, LocalTransform(-2.5, 0, 1.5));
    // Coins lie flat, a scatter the player may run over whichever way the run turns here.
    Json coinLooks = Json::array();
    const double scatter[][3] = {{0, 0, 0.12}, {0.34, 0.1, 0.05}, {-0.3, 0.18, 0.05}, {0.12, 0.42, 0.05},
                                 {-0.1, -0.36, 0.05}, {0.4, -0.3, 0.05}, {-0.42, -0.12, 0.05}};
    for (size_t i = 0; i < std::size(scatter); ++i)
        coinLooks.push_back(Visual("Coin" + std::to_string(i + 1), {scatter[i][0], scatter[i][2] / 2, scatter[i][1]},
                                   Renderer("Cylinder", i ? Colours::Coin : Colours::Gold, {0.32, scatter[i][2], 0.32})));
    coins["children"] = coinLooks;
    Json booth = marker("PhoneBooth", "booth", false, LocalTransform(2.5, 0, 1.5, -90));
    booth["children"] = Json::array({
        VisualBox("Body", {0, 1.15, 0}, {1.0, 2.3, 1.0}, Colours::Booth),
        VisualBox("Roof", {0, 2.37, 0}, {1.12, 0.14, 1.12}, Colours::BoothRoof),
        VisualBox("Glass", {0, 1.2, 0.5}, {0.7, 1.5, 0.04}, Colours::BoothGlass),
        VisualBox("Sign", {0, 2.12, 0.5}, {0.8, 0.2, 0.04}, Colours::FinishLight),
    });
    checkpoint["children"] = Json::array({
        confetti,
        marker("FinalMarker", "final", true, LocalTransform(0, 0.01, 0)),
        coins,
        ChestObject(p),
        booth,
    });

    Json group = Object(number + "_Checkpoint");
    group["transform"] = Transform(at, 0, yaw);
    group["children"] = Json::array({shooter, checkpoint, enemies, hostage});
    // A beam's two ends: stepping on starts the careful walk, stepping off ends it
    // (the beam runs from 3 units into the leg to 7 short of the checkpoint).
    if (plan.leg == Leg::Beam) {
        auto end = [&](const std::string& name, double z, bool entrance) {
            Json o = Object(name);
            o["transform"] = LocalTransform(0, 0, z);
            o["components"] = Json::array({TriggerBox(3, 3, 0.6), Json{{"type", "BeamTrigger"}, {"IsEntrance", entrance}}});
            return o;
        };
        group["children"].push_back(end("BeamEntrance", -plan.length + 3.4, true));
        group["children"].push_back(end("BeamExit", -6.6, false));
    }
    return group;
}

const Json* FindChild(const Json& parent, const std::string& name) {
    if (!parent.contains("children")) return nullptr;
    for (const Json& c : parent["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}
Json* FindChild(Json& parent, const std::string& name) {
    return const_cast<Json*>(FindChild(static_cast<const Json&>(parent), name));
}
V3 PositionOf(const Json& o) {
    if (!o.contains("transform") || !o["transform"].contains("position")) return {};
    const Json& p = o["transform"]["position"];
    return {p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
}

// Black and white squares in two rows across the ground, `width` wide.
Json FinishLine(double width) {
    const int columns = std::max(2, static_cast<int>(std::round(width / 0.9)));
    const double square = width / columns;
    Json squares = Json::array({VisualBox("FinishBase", {0, 0.04, 0}, {width, 0.08, 2 * square}, Colours::FinishLight)});
    for (int row = 0; row < 2; ++row)
        for (int col = row % 2; col < columns; col += 2)
            squares.push_back(VisualBox("Finish_" + std::to_string(row) + "_" + std::to_string(col),
                                        {-width / 2 + (col + 0.5) * square, 0.045, (row - 0.5) * square},
                                        {square, 0.08, square}, Colours::FinishDark));
    return VisualGroup("FinishLine", {0, 0, 0}, squares);
}

// A bystander at `at` (its feet) facing the way in, and the point it flees to: the
// shared rig in the bystander's clothes on its own animator, moved by a character
// controller on the "Prop" layer (no target: the aim and the hostage checks pass
// it by).
Json BystanderObject(const std::string& p, V3 at, V3 runTo, const CheckpointPlan& plan) {
    static const char* const kDances[] = {"BellyDance_1", "BellyDance_2", "Maraschino", "Samba", "HipHop"};
    Json skin = Object("bystander");
    skin["components"] = Json::array({Json{{"type", "HumanoidSkin"}}});
    Json o = Object("Bystander");
    o["layer"] = "Prop";
    o["transform"] = LocalTransform(at.x, at.y, at.z, 180);
    o["components"] = Json::array({
        Json{{"type", "EnemyRunForLife"},
             {"IsWoman", plan.bystanderWoman},
             {"IsDancing", plan.bystander == 2},
             {"DanceMove", kDances[plan.dance % 5]},
             {"Speed", 3},
             {"EnemyRunPoint", p + "_runpoint"}},
        Json{{"type", "HumanoidRig"}},
        Json{{"type", "Animator"}, {"controller", "Animators/Bystander"}},
        Json{{"type", "CharacterController"}, {"center", Vec(0, 0.9, 0)}, {"radius", 0.3}, {"height", 1.8}},
    });
    o["children"] = Json::array({skin});
    Json point = Object("BystanderRunPoint");
    point["id"] = p + "_runpoint";
    point["transform"] = LocalTransform(runTo.x, runTo.y, runTo.z);
    return Json::array({o, point});
}

// `nextTurn`: where the run goes on from this checkpoint, in degrees from this leg's
// way (none at the last), so that nothing stands in the player's way out.
void DressCheckpoint(Json& group, const CheckpointPlan& plan, double width, std::optional<double> nextTurn, Rng& rng) {
    const double half = width / 2;
    Json set = Json::array();
    const auto inTheWay = [&](double x, double z, double radius) {
        if (!nextTurn) return false;
        const P2 d = Dir(*nextTurn);
        const double along = x * d.x + z * d.z, across = std::abs(x * d.z - z * d.x);
        return along > -1 && across < radius + 0.7;
    };

    // The hostage kneels on the side of the guards the run does not leave by.
    if (Json* hostage = FindChild(group, "Hostage")) {
        const int guards = plan.enemies;
        const V3 right = HostageSpot(guards, 1), left = HostageSpot(guards, -1);
        const V3 at = inTheWay(right.x, right.z, 0.6) ? left : right;
        (*hostage)["transform"]["position"] = Vec(at.x, at.y, at.z);
    }

    // The explosive barrel at the outer end of the guards' row, on a side the run
    // does not leave by and the hostage does not kneel on.
    if (plan.barrel) {
        const double outer = (plan.enemies - 1) / 2.0 * 2.2 + 1.3;
        double hostageSide = 1;
        if (const Json* hostage = FindChild(group, "Hostage")) hostageSide = PositionOf(*hostage).x < 0 ? -1 : 1;
        for (double side : {-hostageSide, hostageSide})
            if (!inTheWay(side * outer, 6.5, 0.6)) {
                group["children"].push_back(ExplosiveBarrel("ExplosiveBarrel", {side * outer, 0, 6.5}, 4.0));
                break;
            }
    }

    // The fragile crates beside the end guard on the side the hostage does not kneel
    // on (nor the barrel stand on), level with it: shot, they break over it.
    if (plan.fragile) {
        double hostageSide = 1;
        if (const Json* hostage = FindChild(group, "Hostage")) hostageSide = PositionOf(*hostage).x < 0 ? -1 : 1;
        const double side = -hostageSide;
        bool barrelThere = false;
        for (const Json& c : group["children"])
            if (c["name"] == "ExplosiveBarrel" && PositionOf(c).x * side > 0) barrelThere = true;
        const Json* enemies = FindChild(group, "Enemies");
        if (!barrelThere && enemies && !(*enemies)["children"].empty()) {
            const Json& end = side < 0 ? (*enemies)["children"].front() : (*enemies)["children"].back();
            const V3 guard = PositionOf(end), base = PositionOf(*enemies);
            const V3 at{base.x + guard.x + side * 1.05, 0, std::min(base.z + guard.z, 6.5)};
            if (!inTheWay(at.x, at.z, 0.7) && std::abs(at.x) + 0.5 < half)
                group["children"].push_back(FragileCrates("FragileCrates", at, rng.Below(21) - 10));
        }
    }

    // The bystander at the edge of the ground between the checkpoint and the guards,
    // on a side the run does not leave by; it flees back along that edge, past where
    // the player stands to shoot.
    double bystanderX = 0;
    if (plan.bystander) {
        const double edge = half - 0.7;
        const std::string p = group["children"][1]["components"][1]["id"].get<std::string>();
        // After a beam the ground starts 7 short of the checkpoint.
        const double runTo = plan.leg == Leg::Beam ? -6.0 : -14.0;
        const double first = plan.bystanderWoman ? 1.0 : -1.0;
        for (double side : {first, -first})
            if (!inTheWay(side * edge, 2.6, 0.5)) {
                for (Json& o : BystanderObject(p, {side * edge, 0, 2.6}, {side * edge, 0, runTo}, plan))
                    group["children"].push_back(std::move(o));
                bystanderX = side * edge;
                // A seated one sits on a low crate, left behind when it runs.
                if (plan.bystander == 1) set.push_back(VisualBox("Seat", {bystanderX, 0.25, 2.8}, {0.5, 0.5, 0.5}, Colours::Crate));
                break;
            }
    }

    // The platform across the ground and a post at either side of it.
    set.push_back(VisualBox("Pad", {0, 0.03, 0}, {width - 0.4, 0.06, 1.4}, Colours::Pad));
    set.push_back(VisualBox("PadFront", {0, 0.035, -0.7}, {width - 0.4, 0.07, 0.14}, Colours::PadEdge));
    set.push_back(VisualBox("PadBack", {0, 0.035, 0.7}, {width - 0.4, 0.07, 0.14}, Colours::PadEdge));
    for (int side = -1; side <= 1; side += 2) {
        const std::string s = side < 0 ? "L" : "R";
        if (inTheWay(side * (half + 0.15), 0, 0.13)) continue;   // the run turns out past it
        Json post = Visual("Post" + s, {side * (half + 0.15), 1.2, 0}, Renderer("Cylinder", Colours::Pad, {0.26, 2.4, 0.26}));
        post["children"] =
            Json::array({Visual("Post" + s + "_Top", {0, 1.3, 0}, Renderer("Sphere", Colours::PostTop, {0.45, 0.45, 0.45}))});
        set.push_back(post);
    }

    // Cover in front of the guards, a block or a crate each (the boss needs none).
    if (const Json* enemies = FindChild(group, "Enemies")) {
        const V3 base = PositionOf(*enemies);
        int k = 0;
        for (const Json& e : (*enemies)["children"]) {
            if (e["name"] == "Boss") continue;
            const V3 at = PositionOf(e);
            const std::string name = "Cover" + std::to_string(++k);
            const V3 front{base.x + at.x, 0, base.z + at.z - 1.1};
            const double yaw = rng.Below(21) - 10;
            if (inTheWay(front.x, front.z, 0.65)) continue;
            if (k % 2) set.push_back(Barrier(name, front, 1.3));
            else set.push_back(Crate(name, front, 0.8, yaw));
        }
    }

    // Crates and a barrel at the edges of the ground round the enemies.
    const int side = rng.Below(2) ? 1 : -1;
    const double x1 = side * (half - 0.75), x2 = -side * (half - 0.7), x3 = -side * (half - 0.55);
    const double yaw1 = rng.Below(31) - 15, yaw1Top = rng.Below(41) - 20, yaw2 = rng.Below(31) - 15;
    if (!inTheWay(x1, 7.5, 0.7)) {
        set.push_back(Crate("Stack1", {x1, 0, 7.5}, 1.0, yaw1));
        if (rng.Below(2)) set.push_back(Crate("Stack1_Top", {x1, 1.0, 7.5}, 0.7, yaw1Top));
    }
    if (!inTheWay(x2, 8.6, 0.65)) set.push_back(Crate("Stack2", {x2, 0, 8.6}, 0.9, yaw2));
    // Not where the bystander stands.
    if (!inTheWay(x3, 3.2, 0.3) && x3 * bystanderX <= 0) set.push_back(Barrel("Barrel1", {x3, 0, 3.2}));
    // Along the run-up, short of the shooter trigger: dashes down the middle and a few
    // props at alternate edges (a beam has room for neither).
    if (plan.leg != Leg::Beam) {
        for (int n = 0; -plan.length + 2.6 + 2.4 * n < -6.5; ++n)
            set.push_back(VisualBox("Dash" + std::to_string(n + 1), {0, 0.005, -plan.length + 2.6 + 2.4 * n},
                                    {0.3, 0.01, 1.2}, Colours::Dash));
        for (int n = 0; -plan.length + 8 + 5 * n < -6.5; ++n) {
            const double z = -plan.length + 8 + 5 * n;
            const int s = (n + (side > 0 ? 0 : 1)) % 2 ? 1 : -1;
            const std::string name = "Roadside" + std::to_string(n + 1);
            if (rng.Below(2)) set.push_back(Barrel(name, {s * (half - 0.55), 0, z}));
            else set.push_back(Crate(name, {s * (half - 0.7), 0, z}, 0.8, rng.Below(31) - 15));
        }
    }
    group["children"].push_back(VisualGroup("Set", {0, 0, 0}, set));

    // The finish line shows with the final marker, which the level keeps on the
    // checkpoint whose group sorts last: the last one laid.
    if (!nextTurn)
        if (Json* checkpoint = FindChild(group, "Checkpoint"))
            if (Json* marker = FindChild(*checkpoint, "FinalMarker"))
                (*marker)["children"] = Json::array({FinishLine(width - 0.4)});
}

// A floor far under the track, so that what lies beside and below it reads as depth.
Json Floor(const Json& track) {
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (const Json& piece : track["children"]) {
        const V3 at = PositionOf(piece);
        const double reach = piece["components"][0]["size"][2].get<double>() / 2 + 4;
        minX = std::min(minX, at.x - reach), maxX = std::max(maxX, at.x + reach);
        minZ = std::min(minZ, at.z - reach), maxZ = std::max(maxZ, at.z + reach);
    }
    const double margin = 40;
    return Visual("Floor", {(minX + maxX) / 2, -7, (minZ + maxZ) / 2},
                  Renderer("Plane", Colours::Floor, {maxX - minX + 2 * margin, 0, maxZ - minZ + 2 * margin}));
}

std::string Build(const LevelPlan& plan) {
    Rng rng(plan.seed * 31 + 7);
    Json level = Object(plan.name);
    Json settings{{"type", "Level"},
                  {"PlayerDodgeAtFirstCP", plan.dodgeAtFirst},
                  {"PlayerStartTypeAtFirstCP", plan.startAtFirst},
                  {"EnemyAwarenessAtFirstCP", plan.awarenessAtFirst},
                  {"AnimationLengthBeforeDodge", plan.animationLength}};
    if (plan.colorNo) {
        settings["overrideColor"] = true;
        settings["overridedColorNo"] = *plan.colorNo;
    }
    level["components"] = Json::array({settings});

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
            // Past the beam the checkpoint's enemies stand as wide apart as on any other leg.
            segments.push_back(GroundSegment(leg + "_End", beamEnd, Add(to, d, 10), c.enemies > 3 ? 10 : 8));
        } else {
            segments.push_back(GroundSegment(leg, Add(from, d, -2), Add(to, d, 10), c.enemies > 3 ? 10 : 8));
        }
        groups.push_back(CheckpointGroup(static_cast<int>(i), c, to, yaw, plan.levelNo, rng));
        from = to;
    }
    track["children"] = segments;

    // The set: each checkpoint's platform, gate and cover sized to the ground it stands
    // on, the finish line on the last, and a floor far below it all.
    Rng looks(plan.seed * 131 + 17);
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string leg = "Leg" + std::to_string(i + 1);
        const Json* ground = FindChild(track, leg + "_End");
        if (!ground) ground = FindChild(track, leg);
        const double width = ground ? (*ground)["components"][0]["size"][0].get<double>() : 8.0;
        const std::optional<double> nextTurn =
            i + 1 < groups.size() ? std::optional<double>(plan.checkpoints[i + 1].turn) : std::nullopt;
        DressCheckpoint(groups[i], plan.checkpoints[i], width, nextTurn, looks);
    }
    track["children"].push_back(Floor(track));

    // The set round the run, on the first leg (the way in is straight ahead there).
    Json scenery = Json::array();
    if (!plan.checkpoints.empty()) {
        Rng set(plan.seed * 263 + 41);
        const int side = set.Below(2) ? 1 : -1;
        const double length = plan.checkpoints[0].length;
        if (plan.movingRoad) scenery.push_back(MovingRoad({side * 11.0, length / 2}, 0, length + 60));
        if (plan.vehicle && plan.checkpoints[0].leg == Leg::Ground)
            scenery.push_back(Vehicle({0, std::min(7.0, length - 7.0)}, 0, -side));
    }
    if (plan.rain) scenery.push_back(RainObject());

    Json placeholder = Object("Player_Dull");
    placeholder["tag"] = "Player_Dull";
    placeholder["transform"] = LocalTransform(0, 1, 0);

    Json children = Json::array({track, placeholder});
    for (auto& o : scenery) children.push_back(std::move(o));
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
