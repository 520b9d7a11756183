/*
 * Moves the player's money and keeps the figures on screen in step with it. A payment reaches
 * CollectionUpdater through MoneyWallet. CollectionComplete then works out the new total, starts
 * the count-up from the figure now shown and, when asked, writes the profile through UserPrefs.
 * Coin flights are display alone: they launch coins and later report an amount, and whoever
 * started the flight does the crediting. UpdateCollectionText must come before UpdateCollection,
 * which copies the amount as the coins leave.
 */
#include "game/ui/MoneyCounters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Sound.h"
#include "game/services/AudioController.h"

using Tolvar::Utils::UserPrefs;

// totalAmount is not registered, as Start takes it from the profile.
EVADE_REGISTER_COMPONENT(CollectionUpdater, "CollectionUpdater",
    field(&CollectionUpdater::IncludeVibration, "IncludeVibration"),
    field(&CollectionUpdater::CollectibleImageTransform, "CollectibleImageTransform"),
    field(&CollectionUpdater::CoinText, "CoinText"),
    field(&CollectionUpdater::CoinTextGUI, "CoinTextGUI"),
    field(&CollectionUpdater::PunchAnimationAmount, "PunchAnimationAmount"),
    field(&CollectionUpdater::CountUpSeconds, "CountUpSeconds"))

EVADE_REGISTER_COMPONENT(GameFinishCollectionUpdater, "GameFinishCollectionUpdater",
    field(&CoinFlight::startPositionFrom, "startPositionFrom"),
    field(&CoinFlight::finalPositionToGo, "finalPositionToGo"),
    field(&CoinFlight::rectTransforms, "rectTransforms"),
    field(&CoinFlight::textCoin, "textCoin"),
    field(&CoinFlight::CoinSize, "CoinSize"),
    field(&GameFinishCollectionUpdater::Container, "Container"),
    field(&GameFinishCollectionUpdater::IsVibrationEnabled, "IsVibrationEnabled"))

EVADE_REGISTER_COMPONENT(CollectionUpdaterGeneral, "CollectionUpdaterGeneral",
    field(&CoinFlight::startPositionFrom, "startPositionFrom"),
    field(&CoinFlight::finalPositionToGo, "finalPositionToGo"),
    field(&CoinFlight::rectTransforms, "rectTransforms"),
    field(&CoinFlight::textCoin, "textCoin"),
    field(&CoinFlight::CoinSize, "CoinSize"))

EVADE_REGISTER_COMPONENT(CollectionUpdaterSpecific, "CollectionUpdaterSpecific",
    field(&CollectionUpdaterSpecific::MoneyText, "MoneyText"),
    field(&CollectionUpdaterSpecific::MoneyText_TMP, "MoneyText_TMP"))

namespace {

/// Money is stored in 32 bits; sums are made in 64 and held to that range.
int64_t Held(int64_t v) { return std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

// 1700 gives "+1700".
std::string PlusAmount(int amount) {
    std::string text(1, '+');
    text += std::to_string(amount);
    return text;
}

} // namespace

// --- Wallets -------------------------------------------------------------------------------------

bool ProfileWallet::Collect(int64_t amount) {
    // The sum is made in 64 bits and tested before the profile is touched: with 100 in the
    // profile, -100 leaves 0 and goes through, while -150 is refused.
    if (static_cast<int64_t>(UserPrefs::GetMoney()) + amount < 0) return false;
    return UserPrefs::IncrementMoney(amount);
}

// The sign is dropped, so 50 and -50 both take 50.
bool ProfileWallet::SpendMoney(int64_t amount) { return UserPrefs::DecreaseMoney(amount < 0 ? -amount : amount); }

// Ask again for each payment instead of keeping the reference: the counter belongs to a scene and
// goes with it, while the static profile wallet lives as long as the program.
IMoneyWallet& MoneyWallet() {
    static ProfileWallet profile;
    if (CollectionUpdater* counter = CollectionUpdater::Instance()) return *counter;
    return profile;
}

// --- The HUD counter -------------------------------------------------------------------------------

void CollectionUpdater::Start() {
    // Written at once, so opening a scene does not count up from 0.
    totalAmount = UserPrefs::GetMoney();
    ShowAmount(totalAmount);
}

void CollectionUpdater::OnDisable() {
    // A count-up cut short still leaves the true figure on the labels.
    count_.Kill();
    // Comes after the kill, so no later tick can overwrite the figure.
    ShowAmount(totalAmount);
}

// Always hands on a negative amount, whichever sign came in, so a spend cannot turn into a credit.
bool CollectionUpdater::SpendMoney(int64_t amount) {
    return CollectionComplete(-(amount < 0 ? -amount : amount), true);
}

// totalAmount is read afresh, and the labels then count from whatever figure they show to the
// stored one.
void CollectionUpdater::ShowStoredMoney() {
    totalAmount = UserPrefs::GetMoney();
    CountTo(totalAmount);
}

bool CollectionUpdater::CollectionComplete(int64_t amount, bool updateAmount) {
    // Payments in quick succession share the running punch instead of stacking a second one on the
    // same scale. It comes before the balance test, so a refused spend still punches.
    if (Engine::RectTransform* icon = CollectibleImageTransform.Get(); icon && !punch_.IsActive())
        punch_ = Engine::Tweens::PunchScale(icon->transform(), glm::vec3(PunchAnimationAmount), 0.15, 10, 1.0f)
                     .SetUnscaledTime(true);
    // A real payment starts from the profile, a display-only one from the counter's own total.
    // Profile 500 and amount -200 give 300 in both places; a display-only +100 on a total of 500
    // shows 600 and writes nothing.
    const int64_t base = updateAmount ? static_cast<int64_t>(UserPrefs::GetMoney()) : totalAmount;
    // Set before the test below, so even a refused payment leaves the counter agreeing with the
    // profile.
    if (updateAmount) totalAmount = base;
    if (base + amount < 0) return false;
    // 2147483600 plus 100 would pass the 32-bit limit and is held at 2147483647.
    totalAmount = Held(base + amount);
    CountTo(totalAmount);
    const bool result = updateAmount ? UserPrefs::IncrementMoney(amount) : true;
    if (IncludeVibration) AudioController::Haptic(HapticType::RigidImpact);
    return result;
}

// A new target replaces a count under way and starts from the figure then on the labels, so the
// number does not jump.
void CollectionUpdater::CountTo(int64_t target) {
    count_.Kill();
    if (CountUpSeconds <= 0.0f || !gameObject()->activeInHierarchy()) {
        ShowAmount(target);
        return;
    }
    // Copied before the tween starts: ShowAmount changes shown_ on each tick, and reading it
    // inside would compound the steps. Doubles keep large sums exact where a float would lose
    // units.
    const double from = static_cast<double>(shown_);
    count_ = Engine::Tweens::Float(0.0f, 1.0f, CountUpSeconds,
                                   [this, from, target](float t) {
                                       // From 100 to 200, a t of 0.25 shows 125. The last tick
                                       // writes the target itself, so no rounding is left over.
                                       ShowAmount(t >= 1.0f ? target
                                                            : static_cast<int64_t>(std::llround(
                                                                  from + (static_cast<double>(target) - from) * t)));
                                   })
                 .SetUnscaledTime(true)
                 .SetTarget(this);
}

// shown_ is kept even when neither label is set, since the next count starts from it.
void CollectionUpdater::ShowAmount(int64_t value) {
    shown_ = value;
    const std::string text = std::to_string(value);
    if (Engine::Label* l = CoinText.Get()) l->text = text;
    if (Engine::Label* l = CoinTextGUI.Get()) l->text = text;
}

// --- Coin flights ----------------------------------------------------------------------------------

void CoinFlight::UpdateOnlyShownText(int textAmount) {
    if (Engine::Label* l = textCoin.Get()) l->text = PlusAmount(textAmount);
}

// Sets what the completion will report; UpdateOnlyShownText alone leaves that amount as it was.
void CoinFlight::UpdateCollectionText(int newAmount) {
    UpdateOnlyShownText(newAmount);
    currentAmount = amount = newAmount;
}

// Landed coins stay in the list but are inactive, so they add 0, as do destroyed ones.
int CoinFlight::CoinsFlying() const {
    int n = 0;
    for (const auto& c : coins_) n += c && c->activeSelf();
    return n;
}

// An empty slot list flies no coin, yet the completion is still scheduled.
void CoinFlight::UpdateCollection(float delay, std::function<void(int)> OnComplete) {
    for (const auto& slot : rectTransforms)
        if (Engine::RectTransform* s = slot.Get()) LaunchCoin(s, delay);
    if (OnComplete) {
        // Copied now, so a later UpdateCollectionText does not change what this flight reports.
        const int paid = amount;
        // With a delay of 0.3 this runs at 1.5 s, while the coins' own sequence ends at 0.5 + 0.5
        // + 0.3 + 0.7 = 2.0 s.
        CallMethod([OnComplete = std::move(OnComplete), paid] { OnComplete(paid); }, delay + 0.5f + 0.7f);
    }
}

void CoinFlight::LaunchCoin(Engine::RectTransform* slot, float delay) {
    Engine::RectTransform* layer = gameObject()->GetComponent<Engine::RectTransform>();
    if (!layer) return;
    // Every point of the flight in the layer's own space, taken from where the
    // start, the slot and the end are on screen now.
    auto local = [layer](const Engine::RectTransform* at, glm::vec2 fallback) {
        // A missing start falls back to the layer's origin and a missing end to the spread point,
        // so the coin still has a path.
        glm::vec2 p = fallback;
        if (at) layer->ScreenToLocalPoint(at->ScreenBounds().Center(), p);
        return p;
    };
    const glm::vec2 start = local(startPositionFrom.Get(), {0, 0});
    const glm::vec2 spread = local(slot, start);
    const glm::vec2 end = local(finalPositionToGo.Get(), spread);

    Engine::GameObject* coin = Engine::GameObject::Create("Coin", layer->transform());
    auto* rect = coin->AddComponent<Engine::RectTransform>();
    // Both anchors in one point make the size delta the coin's real size, whatever the layer
    // measures.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({CoinSize, CoinSize});
    rect->SetAnchoredPosition(start);
    auto* image = coin->AddComponent<Engine::Image>();
    image->color = Engine::Color(1.0f, 0.784f, 0.239f, 1.0f);
    image->sprite = "Circle";
    // A coin passing over a button must not take its tap.
    image->raycastTarget = false;
    coins_.emplace_back(coin);

    // The callbacks run later and may find the coin destroyed, so they hold a reference they can
    // test.
    Engine::Ref<Engine::GameObject> ref(coin);
    auto move = [ref](glm::vec2 to, double seconds) {
        Engine::RectTransform* r = ref ? ref->GetComponent<Engine::RectTransform>() : nullptr;
        return Engine::Tweens::To([r] { return r->anchoredPosition(); },
                                  [r](const glm::vec2& v) { r->SetAnchoredPosition(v); }, to, seconds)
            .SetTarget(r)
            .SetEase(Engine::Ease::InOutSine);
    };
    // The last leg replaces the ease set in move, so the coin speeds up towards the counter.
    Engine::Tweens::Sequence()
        .AppendInterval(0.5)
        .Append(move(spread, 0.5))
        .AppendInterval(delay)
        .Append(move(end, 0.7).SetEase(Engine::Ease::InQuad))
        .AppendCallback([ref] {
            // Hidden, not destroyed: OnDisable destroys the coins together.
            if (ref) ref->SetActive(false);
        })
        .SetUnscaledTime(true)
        .SetTarget(coin);
}

void CoinFlight::OnDisable() {
    // A screen that closes takes its coins with it.
    for (const auto& c : coins_)
        if (c) Engine::Destroy(c.Get());
    coins_.clear();
}

// --- The store's label -------------------------------------------------------------------------------

void CollectionUpdaterSpecific::UpdateText() {
    // Read from the profile, so this label does not follow the HUD counter's count-up.
    const std::string text = std::to_string(UserPrefs::GetMoney());
    if (Engine::Label* l = MoneyText.Get()) l->text = text;
    if (Engine::Label* l = MoneyText_TMP.Get()) l->text = text;
}
