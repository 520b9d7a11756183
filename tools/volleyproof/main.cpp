// volleyproof: plays levels as `evade --headless --autoplay` does (the same
// program code, the skilled bot, the game's own solver posing the body from the
// bot's drags) and proves each volley the enemies fire clearable for every aim
// they can draw.
//
//   volleyproof [EVADE OPTIONS...]     e.g. volleyproof --levels 70 --level 1 --seed 11
//
// The enemies aim by the table of ChooseAimPart: most bullets of a volley go
// to a fixed part of the body, but some (the fifth, the eighth on) draw one at
// random. The run itself meets one draw; at the frame a drawing bullet leaves
// its muzzle the process forks once for each part the draw can give, and each
// copy turns that bullet to its part (from the muzzle, as the draw would have
// aimed it) and plays the dodge on. A copy ends as the dodge does: cleared when
// the player stands after the bullets have gone by, hit when the player dies.
// The run waits for its copies, goes on with its own draw and, at the end,
// names every volley and draw that was not cleared. A volley without a random
// draw is proved by the run itself: a level lost to it is a line too.
//
// `--draw PART` tries only that part at each draw (Head, Spine, RightHand,
// LeftHand, RightFoot, LeftFoot), to look at one copy's dodge with
// EVADE_AUTOPLAY_TRACE=1 and --verbose.
//
// Output: one line per draw tried (`volley level=L checkpoint=C bullets=N
// bullet=I draw=PART result=cleared|hit|undecided`), the run's own level lines,
// and a last line `volleyproof: V volleys, D draws, U not cleared`. Exit status
// 0 when every draw was cleared and every level won, 1 otherwise, 2 for the
// program's usage errors.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Program.h"
#include "core/util/EnumNames.h"
#include "engine/core/Systems.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/enemies/Shooter.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"

namespace {

// The parts a random draw can give (None aims at the spine, as Spine does).
constexpr BodyEffectors kDrawn[] = {BodyEffectors::Head,     BodyEffectors::Spine,     BodyEffectors::RightHand,
                                    BodyEffectors::LeftHand, BodyEffectors::RightFoot, BodyEffectors::LeftFoot};

// A copy that has not decided after this many game seconds says so.
constexpr double kCopySeconds = 120.0;

enum CopyResult { kCleared = 0, kHit = 1, kUndecided = 2 };

const char* ResultName(int status) {
    switch (status) {
    case kCleared: return "cleared";
    case kHit: return "hit";
    default: return "undecided";
    }
}

int CheckpointNumber(const GameManager& gm) {
    const std::vector<Checkpoint*> all = GameManager::LevelCheckpoints();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == gm.CurrentCheckpoint.Get()) return static_cast<int>(i) + 1;
    return 0;
}

class VolleyProof final : public Engine::ISystem {
public:
    /// Only this part is tried at each draw (--draw PART, to look at one copy's dodge).
    std::optional<std::string> onlyDraw;

    const char* SystemName() const override { return "VolleyProof"; }

    void OnEndOfFrame() override {
        if (copy_) {
            Judge();
            return;
        }
        const GameManager* gm = GameManager::Instance();
        const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
        const TriggerShooter* trigger = cp ? cp->ShooterTrigger.Get() : nullptr;
        if (!trigger) return;
        // The bullets launched since the last frame, by their place in the volley
        // (the count in flight the enemy's aim was chosen by).
        std::vector<std::pair<size_t, Bullet*>> drawing;
        for (size_t i = 0; i < trigger->AllBullets.size(); ++i) {
            Bullet* b = trigger->AllBullets[i].Get();
            if (!b || !b->IsBulletFired) continue;
            if (!seen_.insert({b, b->SpawnSerial()}).second) continue;
            if (i == 0) ++volleys_;   // a volley starts the trigger's list anew
            const AimChoice aim =
                ChooseAimPart(static_cast<int>(i), LevelManager::LevelNoOfThisRun(), EnemyPlayer::OnBeam());
            if (aim.random) drawing.emplace_back(i, b);
        }
        // A copy goes on with its one draw (a second draw in the same volley keeps the run's own).
        for (const auto& [index, bullet] : drawing)
            if (!copy_) TryEveryDraw(*gm, *trigger, index, bullet);
    }

    int Volleys() const { return volleys_; }
    int Draws() const { return draws_; }
    int Failures() const { return failures_; }

private:
    void TryEveryDraw(const GameManager& gm, const TriggerShooter& trigger, size_t index, Bullet* bullet) {
        const BodyController* body = BodyController::Instance();
        if (!body) return;
        std::cout.flush();
        std::fflush(nullptr);
        std::vector<std::pair<BodyEffectors, pid_t>> copies;
        for (BodyEffectors part : kDrawn) {
            if (onlyDraw && Tolvar::Core::EnumName(part) != *onlyDraw) continue;
            const pid_t pid = fork();
            if (pid < 0) {
                std::cerr << "volleyproof: cannot fork a copy of the run\n";
                ++failures_;
                continue;
            }
            if (pid == 0) {
                // The copy: this bullet as a draw of `part` would have aimed it.
                copy_ = true;
                copyStarted_ = Engine::Time::time();
                bullet->BulletShot(body->GetBodyPartPosition(part, false));
                return;
            }
            copies.emplace_back(part, pid);
        }
        std::ostringstream where;
        where << "volley level=" << LevelManager::LevelNoOfThisRun() << " checkpoint=" << CheckpointNumber(gm)
              << " bullets=" << trigger.AllBullets.size() << " bullet=" << index + 1;
        for (const auto& [part, pid] : copies) {
            int status = 0;
            int result = kUndecided;
            if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
            ++draws_;
            if (result != kCleared) ++failures_;
            std::cout << where.str() << " draw=" << Tolvar::Core::EnumName(part) << " result=" << ResultName(result)
                      << "\n";
        }
        std::cout.flush();
    }

    // A copy's dodge: over once the player stands after it, or is dead.
    void Judge() {
        const GameManager* gm = GameManager::Instance();
        const PlayerController* p = PlayerController::Instance();
        if (!gm || !p) _exit(kUndecided);
        const PlayerState s = p->CurrPlayerState.Value();
        if (s == PlayerState::Dead || gm->GetGameState() == GameState::GameFailed) _exit(kHit);
        if (s == PlayerState::Dodging || s == PlayerState::BulletCamera) dodged_ = true;
        if ((dodged_ && (s == PlayerState::Shooting || s == PlayerState::Running || s == PlayerState::Idle)) ||
            gm->GetGameState() == GameState::GameSuccess)
            _exit(kCleared);
        if (Engine::Time::time() - copyStarted_ > kCopySeconds) _exit(kUndecided);
    }

    std::set<std::pair<const Bullet*, uint32_t>> seen_;
    int volleys_ = 0, draws_ = 0, failures_ = 0;
    bool copy_ = false, dodged_ = false;
    double copyStarted_ = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    // The skilled bot unless another policy is asked for (--autoplay=idle shows what an unmoved body meets).
    std::vector<std::string> args = {"evade", "--headless"};
    bool policy = false;
    VolleyProof proof;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--draw" && i + 1 < argc) {
            proof.onlyDraw = argv[++i];
            continue;
        }
        args.emplace_back(argv[i]);
        policy = policy || args.back().rfind("--autoplay", 0) == 0;
    }
    if (!policy) args.emplace_back("--autoplay");
    if (std::find(args.begin(), args.end(), "--verbose") == args.end()) args.emplace_back("--quiet");
    std::vector<const char*> argvOut;
    for (const std::string& a : args) argvOut.push_back(a.c_str());

    Engine::Systems::Register(&proof);
    std::ostringstream levels;
    const int status = Evade::Main(static_cast<int>(argvOut.size()), argvOut.data(), levels, std::cerr);
    Engine::Systems::Unregister(&proof);
    std::cout << levels.str();
    if (status != 0) return status;

    // Every level of the run won: a volley with no draw is proved by the run having cleared it.
    int lost = 0;
    std::istringstream lines(levels.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("level=", 0) == 0 && line.find("result=won") == std::string::npos) ++lost;
    std::cout << "volleyproof: " << proof.Volleys() << " volleys, " << proof.Draws() << " draws, "
              << proof.Failures() << " not cleared, " << lost << " levels not won\n";
    return proof.Failures() || lost ? 1 : 0;
}
