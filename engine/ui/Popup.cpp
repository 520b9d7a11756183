/*
 * Finds or builds popups by name and runs the queue that shows them in turn. Factory and template
 * copies pass through Prepare, which hides them and marks them for destruction after use, while a
 * scene popup is returned as found. The queue drives itself through a listener on the current
 * popup's hide event, and current_ and currentListener_ must change together.
 */
#include "engine/ui/Popup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void Popup::OnHidden() {
    if (destroyWhenHidden) Destroy(gameObject());
}

PopupManager& PopupManager::Get() {
    static PopupManager* m = new PopupManager();
    return *m;
}

void PopupManager::Register(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }
void PopupManager::Unregister(const std::string& name) { factories_.erase(name); }

// The layer is made on first need, and again if it is gone.
Transform* PopupManager::PopupLayer() {
    if (GameObject* l = layer_.Get()) return l->transform();
    GameObject* l = GameObject::Create("Popups");
    Canvas* c = l->AddComponent<Canvas>();
    c->sortingOrder = 1000;   // above the screens
    layer_ = l;
    return l->transform();
}

Popup* PopupManager::Prepare(GameObject* go, const std::string& name) {
    Popup* p = go ? go->GetComponentInChildren<Popup>(true) : nullptr;
    if (!p) {
        LogWarning("PopupManager: the template of popup '" + name + "' made no object with a Popup");
        if (go) Destroy(go);
        return nullptr;
    }
    // Only an object with neither a parent nor its own canvas is moved to the popup layer; others
    // stay where their factory put them.
    if (!go->transform()->parent() && !go->GetComponent<Canvas>()) go->transform()->SetParent(PopupLayer(), false);
    if (p->popupName.empty()) p->popupName = name;
    p->destroyWhenHidden = true;
    p->HideQuietly();
    return p;
}

Popup* PopupManager::GetPopup(const std::string& name) {
    auto f = factories_.find(name);
    // The first source that exists decides: a factory that fails gives null here, without trying
    // the template or the scene.
    if (f != factories_.end() && f->second) return Prepare(f->second(), name);
    const std::string path = templateFolder.empty() ? name : templateFolder + "/" + name;
    if (IsContentPath(path) && Resources::Exists(path)) {
        auto t = Resources::Load(path);   // a broken template says why in the log
        if (!t || !t->Root()) return nullptr;
        return Prepare(Instantiate(t->Root(), PopupLayer(), false), name);
    }
    for (Popup* p : World::Get().FindObjectsOfType<Popup>(true))
        if (p->popupName == name) return p;
    LogWarning("PopupManager: no popup named '" + name + "'");
    return nullptr;
}

Popup* PopupManager::ShowPopup(const std::string& name) {
    Popup* p = GetPopup(name);
    if (p) p->Show();
    return p;
}

// Queuing does not show anything by itself, and a popup added twice takes two places.
void PopupManager::AddToQueue(Popup* popup) {
    if (popup && popup->IsAlive()) queue_.emplace_back(popup);
}

Popup* PopupManager::AddToQueue(const std::string& name) {
    Popup* p = GetPopup(name);
    AddToQueue(p);
    return p;
}

Popup* PopupManager::CurrentPopup() const {
    Popup* p = current_.Get();
    return p && p->state() != ViewState::Hidden ? p : nullptr;
}

void PopupManager::ShowNextInQueue() {
    if (CurrentPopup()) return;
    // A popup hidden by now may still carry the listener; left on, its next hide would advance the
    // queue again.
    if (Popup* old = current_.Get()) old->onHideFinished.RemoveListener(currentListener_);
    current_ = nullptr;
    while (!queue_.empty()) {
        Popup* p = queue_.front().Get();
        queue_.pop_front();
        if (!p) continue;   // destroyed while waiting
        // Recorded and listened to before Show, so a hide that finishes during Show still moves
        // the queue on.
        current_ = p;
        currentListener_ = p->onHideFinished.AddListener([this] {
            if (Popup* c = current_.Get()) c->onHideFinished.RemoveListener(currentListener_);
            // Cleared first, so the call below does not take the popup that just hid for one still
            // on the screen.
            current_ = nullptr;
            ShowNextInQueue();
        });
        p->Show();
        return;
    }
}

void PopupManager::ClearQueue() { queue_.clear(); }

// Popups destroyed while waiting are still in the queue but are not counted.
size_t PopupManager::QueueCount() const {
    size_t n = 0;
    for (auto& r : queue_)
        if (r.Get()) ++n;
    return n;
}

void PopupManager::Reset() {
    factories_.clear();
    queue_.clear();
    current_ = nullptr;
    layer_ = nullptr;
    templateFolder = "Popups";
}

} // namespace Engine
