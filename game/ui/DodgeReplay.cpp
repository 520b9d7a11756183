#include "game/ui/DodgeReplay.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(DodgeReplay, "DodgeReplay", field(&DodgeReplay::ReplayButton, "ReplayButton"),
    field(&DodgeReplay::SettingsToggle, "SettingsToggle"))

// --- the ring buffer -------------------------------------------------------------------------------------

void ReplayBuffer::Reserve(size_t frames, size_t poses) {
    // Poses and bullets lie in flat arrays with a fixed stride per frame: frame slot s starts at s
    // * poseCount_ and at s * kMaxBullets. Reserving again discards the whole record.
    poseCount_ = poses;
    times_.assign(frames, 0.0);
    poses_.assign(frames * poses, Pose{});
    bullets_.assign(frames * kMaxBullets, ReplayBullet{});
    bulletCounts_.assign(frames, 0);
    Clear();
}

void ReplayBuffer::Push(double time, const std::vector<Pose>& poses, const std::vector<ReplayBullet>& bullets) {
    // A frame with another number of poses would break the stride, so it is dropped whole.
    if (capacity() == 0 || poses.size() != poseCount_) return;
    const size_t slot = head_;
    times_[slot] = time;
    std::copy(poses.begin(), poses.end(), poses_.begin() + static_cast<std::ptrdiff_t>(slot * poseCount_));
    // Bullets beyond kMaxBullets are left out, or they would spill into the next slot's share.
    const size_t n = std::min(bullets.size(), kMaxBullets);
    std::copy_n(bullets.begin(), n, bullets_.begin() + static_cast<std::ptrdiff_t>(slot * kMaxBullets));
    bulletCounts_[slot] = n;
    // The head wraps to slot 0 after the last one, so a full buffer overwrites its oldest frame
    // while count_ stays at the capacity.
    head_ = (head_ + 1) % capacity();
    count_ = std::min(count_ + 1, capacity());
}

// Gives the last frame not later than t, relying on times that rise from oldest to newest. With
// frames at 1.0, 1.1 and 1.2, a t of 1.15 gives frame 1; a t before the first frame gives 0.
size_t ReplayBuffer::FrameAt(double t) const {
    size_t found = 0;
    for (size_t i = 0; i < count_ && TimeOf(i) <= t; ++i) found = i;
    return found;
}

// --- recording ---------------------------------------------------------------------------------------------

namespace {
DodgeReplay* gInstance = nullptr;
// Set for the run and joined with the profile by "or": it can turn the automatic replay on, but
// false does not turn off the profile's.
bool gRunAutoReplay = false;
}

DodgeReplay* DodgeReplay::Instance() { return gInstance; }

void DodgeReplay::SetRunAutoReplay(bool on) { gRunAutoReplay = on; }

void DodgeReplay::Awake() {
    gInstance = this;
    frames_.owner = this;
    Offer(false);
}

void DodgeReplay::Start() {
    if (Engine::Toggle* toggle = SettingsToggle.Get()) toggle->SetIsOnWithoutNotify(UserPrefs::GetAutoReplay());
}

void DodgeReplay::OnDestroy() {
    // Finish also lifts the pause, so an object destroyed in mid-replay does not leave the loop
    // standing still.
    if (playing_) Finish();
    if (gInstance == this) gInstance = nullptr;
}

void DodgeReplay::LateUpdate() {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    const PlayerState state = player->CurrPlayerState.Value();
    // Only the change into Dodging counts; without lastState_ the record would start again on
    // every frame of the dodge.
    if (state == PlayerState::Dodging && lastState_ != PlayerState::Dodging) {
        // A new dodge: the record starts afresh (the hierarchy read once, the room made once a scene).
        tracked_.clear();
        for (Engine::Transform* t : player->gameObject()->GetComponentsInChildren<Engine::Transform>(true))
            tracked_.emplace_back(t);
        // scratch_ still has the size of the previous dodge here, which shows whether the
        // hierarchy grew or shrank, so the resize must come after this test.
        if (buffer_.capacity() == 0 || scratch_.size() != tracked_.size()) buffer_.Reserve(kFrames, tracked_.size());
        scratch_.resize(tracked_.size());
        buffer_.Clear();
        lastDodgeFrame_ = 0;
        recording_ = true;
        haveRecord_ = false;
        Offer(false);
    }
    // Leaving the dodge does not end the record: frames go on being added until the outcome is
    // known, so the replay can show the bullets flying past.
    if (lastState_ == PlayerState::Dodging && state != PlayerState::Dodging) pending_ = true;
    if (recording_) Record(state);
    // Follows the newest frame while the dodge lasts and then stays on its final one, where Show
    // will hold the body.
    if (recording_ && state == PlayerState::Dodging && buffer_.size() > 0) lastDodgeFrame_ = buffer_.size() - 1;
    // Counted as the bot counts it: out of the dodge, its bullets gone by, still standing.
    if (pending_ && state == PlayerState::Dead) pending_ = recording_ = false;
    // Death was ruled out just above; a state not listed here leaves both flags as they are, and
    // the recording goes on.
    if (pending_ && (state == PlayerState::Shooting || state == PlayerState::Running || state == PlayerState::Idle)) {
        pending_ = recording_ = false;
        // One frame has no duration to play, so at least two are needed.
        haveRecord_ = buffer_.size() > 1;
        if (haveRecord_ && (gRunAutoReplay || UserPrefs::GetAutoReplay())) Play();
        else if (haveRecord_) Offer(true);
    }
    // The offer is timed in unscaled seconds, so slow motion does not lengthen it; a negative
    // offeredAt_ means no offer is open.
    if (offeredAt_ >= 0 && Engine::Time::unscaledTime() - offeredAt_ > kOfferSeconds) Offer(false);
    lastState_ = state;
}

void DodgeReplay::Record(PlayerState) {
    // Poses are local to the parent, so they can be written back in any order. A transform that is
    // gone keeps the last pose noted for it, and the indices stay aligned.
    for (size_t i = 0; i < tracked_.size(); ++i)
        if (const Engine::Transform* t = tracked_[i].Get()) scratch_[i] = {t->localPosition(), t->localRotation()};
    scratchBullets_.clear();
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        if (!b->IsOut() || !b->IsBulletFired) continue;
        ReplayBullet r;
        r.position = b->transform()->position();
        if (const Engine::LineRenderer* line = b->LineRenderer.Get(); line && line->positionCount() == 2) {
            r.lineStart = line->GetPosition(0);
            r.lineEnd = line->GetPosition(1);
            r.lineColour = line->startColor;
        }
        if (const Engine::Collider* c = b->bulletCollider.Get()) {
            const Engine::Bounds bounds = c->bounds();
            // The smallest half-extent is the thickness of a long bullet: extents of 0.02, 0.02
            // and 0.1 give 0.02, where the largest would draw a ball five times too wide.
            r.radius = std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
        }
        scratchBullets_.push_back(r);
    }
    // A full record drops its oldest frame: the dodge's last one moves a place nearer the start.
    if (buffer_.size() == buffer_.capacity() && lastDodgeFrame_ > 0) --lastDodgeFrame_;
    buffer_.Push(Engine::Time::time(), scratch_, scratchBullets_);
}

void DodgeReplay::Offer(bool on) {
    offeredAt_ = on ? Engine::Time::unscaledTime() : -1.0;
    if (Engine::GameObject* b = ReplayButton.Get()) b->SetActive(on);
}

// --- playing ---------------------------------------------------------------------------------------------

bool DodgeReplay::Play() {
    // A loop that is already paused belongs to someone else, and Finish would lift that pause, so
    // the replay does not start over it.
    if (playing_ || !haveRecord_ || Engine::Loop::paused()) return false;
    Offer(false);
    playing_ = true;
    replayTime_ = buffer_.TimeOf(0);
    // Taken now so that the first Advance counts only the time since this call, not earlier
    // pauses.
    lastPaused_ = Engine::Loop::pausedRealSeconds();
    before_.resize(tracked_.size());
    // The live pose has to be saved before Show(0) below overwrites it.
    for (size_t i = 0; i < tracked_.size(); ++i)
        if (const Engine::Transform* t = tracked_[i].Get()) before_[i] = {t->localPosition(), t->localRotation()};
    if (Engine::Camera* cam = Engine::Camera::main()) {
        cameraPosition_ = cam->transform()->localPosition();   // local: put back as it was
        cameraRotation_ = cam->transform()->localRotation();
    }
    for (size_t i = 0; i < ReplayBuffer::kMaxBullets; ++i) {
        Engine::GameObject* g = Engine::GameObject::Create("ReplayBullet");
        auto* mesh = g->AddComponent<Engine::MeshRenderer>();
        mesh->mesh = Engine::PrimitiveType::Sphere;
        mesh->material.color = Engine::Color(1.0f, 0.85f, 0.3f, 1.0f);
        mesh->material.unlit = true;
        auto* line = g->AddComponent<Engine::LineRenderer>();
        line->SetPositionCount(2);
        line->startWidth = line->endWidth = 0.015f;
        g->SetActive(false);
        ghosts_.emplace_back(g);
    }
    Engine::Systems::Register(&frames_);
    Engine::Loop::SetPaused(true);   // the game stands still under the replay
    Show(0);
    Log::Info(this, "Replaying the dodge");
    return true;
}

void DodgeReplay::Advance() {
    if (!playing_) return;
    // Real seconds of this paused frame, played as game seconds: normal speed, slow motion or not.
    const double now = Engine::Loop::pausedRealSeconds();
    replayTime_ += now - lastPaused_;
    lastPaused_ = now;
    // A record from 12.0 to 13.5 starts at 12.0 and ends once 1.5 real seconds have passed,
    // however long the dodge took in slow motion.
    if (replayTime_ > buffer_.TimeOf(buffer_.size() - 1)) {
        Finish();
        return;
    }
    Show(buffer_.FrameAt(replayTime_));
}

size_t DodgeReplay::ClosestPassFrame() const {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return 0;
    const glm::vec3 chest = player->transform()->position() + glm::vec3(0.0f, 1.2f, 0.0f);
    size_t best = 0;
    // Starts above any real distance. The strict comparison below keeps the earliest of equal
    // frames, and a record without bullets gives frame 0.
    float nearest = 1e30f;
    for (size_t f = 0; f < buffer_.size(); ++f)
        for (size_t i = 0; i < buffer_.BulletCountOf(f); ++i) {
            const float d = glm::length(buffer_.BulletsOf(f)[i].position - chest);
            if (d < nearest) {
                nearest = d;
                best = f;
            }
        }
    return best;
}

void DodgeReplay::Show(size_t frame) {
    shown_ = frame;
    // The body stops at the end of the dodge while the bullets fly on: with lastDodgeFrame_ at 40,
    // frame 55 shows pose 40 with the bullets of 55.
    const ReplayBuffer::Pose* poses = buffer_.PosesOf(std::min(frame, lastDodgeFrame_));
    for (size_t i = 0; i < tracked_.size(); ++i)
        if (Engine::Transform* t = tracked_[i].Get()) {
            t->SetLocalPosition(poses[i].position);
            t->SetLocalRotation(poses[i].rotation);
        }
    const ReplayBullet* bullets = buffer_.BulletsOf(frame);
    const size_t n = buffer_.BulletCountOf(frame);
    for (size_t i = 0; i < ghosts_.size(); ++i) {
        Engine::GameObject* g = ghosts_[i].Get();
        if (!g) continue;
        g->SetActive(i < n);
        if (i >= n) continue;
        g->transform()->SetPosition(bullets[i].position);
        // The scale is a diameter, with a floor that keeps tiny bullets visible: a radius of 0.01
        // is raised to 0.02 and gives 0.04.
        g->transform()->SetLocalScale(glm::vec3(std::max(bullets[i].radius, 0.02f) * 2.0f));
        if (auto* line = g->GetComponent<Engine::LineRenderer>()) {
            line->SetPosition(0, bullets[i].lineStart);
            line->SetPosition(1, bullets[i].lineEnd);
            line->startColor = line->endColor = bullets[i].lineColour;
        }
    }
    // Comes after the poses, since the camera is placed from the player's transform, which they
    // may have moved.
    PlaceCamera();
}

// From the player's side, a little above the chest, looking at it: the bullets cross the view.
void DodgeReplay::PlaceCamera() {
    Engine::Camera* cam = Engine::Camera::main();
    const PlayerController* player = PlayerController::Instance();
    if (!cam || !player) return;
    const Engine::Transform* body = player->transform();
    const glm::vec3 chest = body->position() + glm::vec3(0.0f, 1.2f, 0.0f);
    cam->transform()->SetPosition(chest + body->right() * 3.2f + glm::vec3(0.0f, 0.4f, 0.0f));
    cam->transform()->LookAt(chest);
}

void DodgeReplay::Finish() {
    playing_ = false;
    for (size_t i = 0; i < tracked_.size() && i < before_.size(); ++i)
        if (Engine::Transform* t = tracked_[i].Get()) {
            t->SetLocalPosition(before_[i].position);
            t->SetLocalRotation(before_[i].rotation);
        }
    if (Engine::Camera* cam = Engine::Camera::main()) {
        cam->transform()->SetLocalPosition(cameraPosition_);
        cam->transform()->SetLocalRotation(cameraRotation_);
    }
    for (const auto& g : ghosts_)
        if (Engine::GameObject* o = g.Get()) Engine::Destroy(o);
    ghosts_.clear();
    Engine::Systems::Unregister(&frames_);
    Engine::Loop::SetPaused(false);   // play goes on where it stopped
}

std::vector<glm::vec3> DodgeReplay::ShownBullets() const {
    std::vector<glm::vec3> shown;
    for (const auto& g : ghosts_)
        if (const Engine::GameObject* o = g.Get(); o && o->activeSelf()) shown.push_back(o->transform()->position());
    return shown;
}

bool DodgeReplay::OnMessage(const std::string& name, const std::any& arg) {
    if (name == "AutoReplay_Toggled") {
        const bool* on = std::any_cast<bool>(&arg);
        UserPrefs::SetAutoReplay(on && *on);
        return true;
    }
    // The message counts as handled even when Play refuses to start.
    if (name != "Replay_Start") return false;
    Play();
    return true;
}
