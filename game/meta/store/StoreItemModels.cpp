/*
 * Builds the 3D model a store tile shows and hands it to the tile's viewport. Fill picks the
 * source by item type: hats and guns come from a template under their folder, while a skin is a
 * rig built in code and then dressed. Both helpers parent what they build under the viewport and
 * return null on failure, which Fill turns into a log line and false.
 */
#include "game/meta/store/StoreItemModels.h"

#include "core/util/Log.h"
#include "core/util/Text.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/HumanoidSkin.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/ui/ModelImage.h"
#include "game/meta/store/StoreItems.h"

using Tolvar::Core::Log;

namespace StoreItemModels {
namespace {

Engine::GameObject* FromTemplate(const std::string& path, Engine::Transform* parent) {
    // A path with no template is an ordinary miss and stays quiet here. One that exists but fails
    // to load gets a warning with the reason.
    if (!Engine::Resources::Exists(path)) return nullptr;
    std::string error;
    const std::shared_ptr<Engine::Template> t = Engine::Resources::Load(path, &error);
    if (!t) {
        Log::Warning(Tolvar::Core::LogCaller("StoreItemModels"), "Store model " + path + ": " + error);
        return nullptr;
    }
    Engine::GameObject* model = Engine::Instantiate(*t, parent, false);
    if (model) model->SetActive(true);
    return model;
}

/// The player's rig in its rest pose, dressed in the skin.
Engine::GameObject* Character(const std::string& skin, Engine::Transform* parent) {
    Engine::GameObject* root = Engine::GameObject::Create("Preview_" + skin, parent);
    // The skin object hangs under the rig's root, so the rig is built first. If either step fails,
    // the root is destroyed and null goes back.
    if (!root->AddComponent<Engine::HumanoidRig>()->Build()) {
        Engine::Destroy(root);
        return nullptr;
    }
    Engine::GameObject* look = Engine::GameObject::Create(skin, root->transform());
    if (!look->AddComponent<Engine::HumanoidSkin>()->Build()) {
        Engine::Destroy(root);
        return nullptr;
    }
    return root;
}

} // namespace

bool Fill(Engine::ModelImage& view, StoreItemType type, const std::string& rawName) {
    Engine::Transform* at = view.transform();
    // Any child counts as a model already in place, so a repeated call builds no second one.
    if (at->childCount() > 0) return true;
    const std::string name(Tolvar::Core::Trim(rawName));
    Engine::GameObject* model = nullptr;
    switch (type) {
    case StoreItemType::Hat: model = FromTemplate(std::string(kHatsFolder) + "/" + name, at); break;
    case StoreItemType::Gun: model = FromTemplate(std::string(kWeaponsFolder) + "/" + name, at); break;
    case StoreItemType::Skin: model = Character(name, at); break;
    }
    if (!model) {
        Log::Info(Tolvar::Core::LogCaller("StoreItemModels"), "No store model for " + name);
        return false;
    }
    view.Adopt();
    return true;
}

} // namespace StoreItemModels
