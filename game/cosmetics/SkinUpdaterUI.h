#pragma once
// The store's preview character: one skin object per PlayerType and one weapon
// object per PlayerGunType under it, named after their values, and a hat
// holder. Exactly the selected skin and the selected weapon are shown; a name
// with no object shows none of them (and says so once in the log).
//
// The store raises the three events of StorePreviewEvents when the player picks
// another skin, weapon or hat; the preview follows them while it exists.
#include <set>
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "core/util/MulticastEvent.h"
#include "engine/anim/Animator.h"
#include "game/GameTypes.h"

class Hat;

/// What the store announces to its preview.
struct StorePreviewEvents {
    Tolvar::Core::MulticastEvent<PlayerType> SkinUpdated;
    Tolvar::Core::MulticastEvent<PlayerGunType> GunUpdated;
    Tolvar::Core::MulticastEvent<HatType> HatUpdated;
    static StorePreviewEvents& Get();
};

class SkinUpdaterUI : public GameBehaviour {
public:
    std::vector<Engine::Ref<Engine::GameObject>> Skins;
    std::vector<Engine::Ref<Engine::GameObject>> Guns;
    Engine::Ref<Hat> MyHat;
    Engine::Ref<Engine::Animator> animator;

    void SkinUpdated(PlayerType skinType);
    void GunUpdated(PlayerGunType gunType);
    void HatUpdated(HatType hatType);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    /// Shows the objects named `name` and hides the rest; an unknown name (one
    /// no object has) is logged the first time it is seen.
    void ShowOnly(const std::vector<Engine::Ref<Engine::GameObject>>& objects, const std::string& name,
                  const char* what);
    std::set<std::string> reported_;
    bool subscribed_ = false;
};
