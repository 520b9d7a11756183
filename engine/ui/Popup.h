#pragma once
// Popups: views found by name, and a queue that shows them one at a time.
//
// A popup comes from a registered factory, else from the template at
// "Popups/<name>" (each GetPopup makes a new copy, destroyed once hidden), else
// it is the scene's popup of that name.
// Queued popups show in the order queued: ShowNextInQueue shows the first when
// no queued popup is on the screen, and when that one has hidden the next one
// shows by itself.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/ui/View.h"

namespace Engine {

class Popup : public View {
public:
    const char* TypeName() const override { return "Popup"; }
    std::string popupName;
    /// Destroyed once hidden (copies made from a registered template are).
    bool destroyWhenHidden = false;

protected:
    void OnHidden() override;
};

class PopupManager {
public:
    static PopupManager& Get();

    using Factory = std::function<GameObject*()>;
    /// A template for popups of this name: the factory returns a new object with
    /// a Popup on it (templates are wired here once they load).
    void Register(const std::string& name, Factory factory);
    void Unregister(const std::string& name);

    /// Where popup templates live ("Popups": data/resources/Popups/<name>.json).
    std::string templateFolder = "Popups";

    /// A hidden popup of this name, or null (with a warning) when there is none.
    Popup* GetPopup(const std::string& name);
    /// GetPopup, then shown.
    Popup* ShowPopup(const std::string& name);

    void AddToQueue(Popup* popup);
    Popup* AddToQueue(const std::string& name);
    void ShowNextInQueue();
    /// Forgets the waiting popups (one on the screen stays).
    void ClearQueue();
    size_t QueueCount() const;
    /// The queued popup on the screen, if any.
    Popup* CurrentPopup() const;

    void Reset();

private:
    PopupManager() = default;
    Transform* PopupLayer();
    Popup* Prepare(GameObject* go, const std::string& name);

    std::map<std::string, Factory> factories_;
    std::deque<Ref<Popup>> queue_;
    Ref<Popup> current_;
    int currentListener_ = 0;
    Ref<GameObject> layer_;
};

} // namespace Engine
