#pragma once
// The tween manager: owns every tween and advances them in the frame's tween
// pass (scaled or unscaled time per tween). Tweens are advanced in creation
// order; a tween made during the pass first moves in the next frame.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Systems.h"
#include "engine/tween/TweenCore.h"

namespace Engine {

class TweenManager final : public ISystem {
public:
    /// The one manager; registers itself with the frame loop's systems on first use.
    static TweenManager& Get();

    const char* SystemName() const override { return "Tweens"; }
    void OnTweens(double deltaTime, double unscaledDeltaTime) override { Update(deltaTime, unscaledDeltaTime); }

    /// Advances every playing tween (tests call this directly).
    void Update(double deltaTime, double unscaledDeltaTime);

    /// Kills everything, with or without jumping to the ends first.
    void KillAll(bool complete = false);
    /// Kills the tweens whose target is `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    /// Kills the tweens with this id; returns how many.
    int Kill(const std::string& id, bool complete = false);
    int Complete(const Object* target);
    int Pause(const Object* target);
    int Play(const Object* target);
    int TogglePause(const Object* target);
    /// Whether the target has an active tween (or a playing one).
    bool IsTweening(const Object* target, bool playingOnly = false) const;

    /// Top-level tweens alive (sequences count once).
    size_t ActiveCount() const;
    size_t PlayingCount() const;

    /// Ease of tweens that set none (out-quad unless changed).
    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease == Ease::Unset ? Ease::OutQuad : ease; }

    /// Kills everything quietly and restores the defaults (tests, shutdown).
    void Reset();

    // --- For handles and shortcuts --------------------------------------------------
    TweenHandle Add(std::unique_ptr<TweenCore> tween);
    TweenCore* Find(uint64_t id) const;
    /// Marks a tween killed (freed once no tween code is running).
    void KillCore(TweenCore* tween, bool callOnKill);
    /// Takes a top-level tween out for a sequence to own.
    std::unique_ptr<TweenCore> Detach(TweenCore* tween);

    /// Keeps tweens alive while tween code runs; frees the killed ones after.
    class Scope {
    public:
        Scope() { ++TweenManager::Get().depth_; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    TweenManager() = default;
    void Compact();
    void Forget(TweenCore* tween);
    template <class F> int ForTarget(const Object* target, F&& f);

    std::vector<std::unique_ptr<TweenCore>> active_;    // top level, creation order; null once moved
    std::unordered_map<uint64_t, TweenCore*> byId_;     // every live tween, nested ones too
    uint64_t nextId_ = 1;
    int depth_ = 0;
    bool dirty_ = false;
    Ease defaultEase_ = Ease::OutQuad;
};

} // namespace Engine
