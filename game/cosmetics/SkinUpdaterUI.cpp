/*
 * Keeps a store preview in step with the chosen skin, weapon and hat. Awake subscribes to the
 * shared StorePreviewEvents and then applies the choices saved in UserPrefs, so the preview starts
 * from the stored state and follows events from there. Skins and weapons are prebuilt objects
 * switched on by name through ShowOnly, while hats are passed on to the Hat component. OnDestroy
 * removes the subscriptions, whose callbacks hold a raw pointer to this object.
 */
#include "game/cosmetics/SkinUpdaterUI.h"

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/cosmetics/Hat.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(SkinUpdaterUI, "SkinUpdaterUI",
    field(&SkinUpdaterUI::Skins, "Skins"),
    field(&SkinUpdaterUI::Guns, "Guns"),
    field(&SkinUpdaterUI::MyHat, "MyHat"),
    field(&SkinUpdaterUI::animator, "animator"))

StorePreviewEvents& StorePreviewEvents::Get() {
    // One instance serves the whole program, created on first use, so senders and previews meet
    // here without knowing each other.
    static StorePreviewEvents events;
    return events;
}

void SkinUpdaterUI::ShowOnly(const std::vector<Engine::Ref<Engine::GameObject>>& objects, const std::string& name,
                             const char* what) {
    bool found = false;
    for (const auto& ref : objects) {
        Engine::GameObject* go = ref.Get();
        if (!go) continue;
        // An empty name matches nothing, not even an object without a name, so it hides the whole
        // list.
        const bool match = !name.empty() && go->name() == name;
        go->SetActive(match);
        found = found || match;
    }
    // The set insert succeeds once per kind and name, so a repeated request for the same missing
    // object warns a single time. It is tried only after a failed search.
    if (!found && reported_.insert(std::string(what) + ":" + name).second)
        Log::Warning(this, std::string("The preview has no ") + what + " \"" + name + "\": none is shown");
}

void SkinUpdaterUI::SkinUpdated(PlayerType skinType) {
    ShowOnly(Skins, std::string(Tolvar::Core::EnumName(skinType)), "skin");
}

void SkinUpdaterUI::GunUpdated(PlayerGunType gunType) {
    const std::string name(Tolvar::Core::EnumName(gunType));
    Log::Info(this, "GUN UPDATE EVENT FIRED! " + name);
    ShowOnly(Guns, name, "weapon");
}

void SkinUpdaterUI::HatUpdated(HatType hatType) {
    if (Hat* hat = MyHat.Get()) hat->SetHat(hatType);
}

void SkinUpdaterUI::Awake() {
    StorePreviewEvents& events = StorePreviewEvents::Get();
    // The trailing this is the key that OnDestroy later unsubscribes by.
    events.SkinUpdated.Subscribe([this](PlayerType t) { SkinUpdated(t); }, this);
    events.GunUpdated.Subscribe([this](PlayerGunType t) { GunUpdated(t); }, this);
    events.HatUpdated.Subscribe([this](HatType t) { HatUpdated(t); }, this);
    subscribed_ = true;
    if (!animator) animator.Reset(GetComponentInChildren<Engine::Animator>(true));

    HatUpdated(UserPrefs::GetPlayerHat());
    // A stored name no value has (an old or damaged profile) shows no skin or
    // weapon rather than a wrong one.
    const std::string skin = UserPrefs::GetSelectedChar();
    // A name that parses takes the same path as an event, so the stored choice and a later one are
    // shown alike.
    if (const auto type = Tolvar::Core::Enumeration<PlayerType>::GetEnum(skin)) SkinUpdated(*type);
    else ShowOnly(Skins, skin, "skin");
    const std::string weapon = UserPrefs::GetCurrentWeapon();
    if (const auto type = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(weapon)) GunUpdated(*type);
    else ShowOnly(Guns, weapon, "weapon");
}

void SkinUpdaterUI::OnEnable() {
    if (Engine::Animator* a = animator.Get()) a->SetTrigger("Idle");
}

void SkinUpdaterUI::OnDestroy() {
    // Without a completed subscription in Awake there is nothing to remove.
    if (!subscribed_) return;
    StorePreviewEvents& events = StorePreviewEvents::Get();
    events.SkinUpdated.Unsubscribe(this);
    events.GunUpdated.Unsubscribe(this);
    events.HatUpdated.Unsubscribe(this);
    subscribed_ = false;
}
