#pragma once
// A loaded template: a hierarchy of prototype objects built from one JSON file
// (see docs/templates.md). Prototypes live outside every scene, are never called
// back and never found by queries; Instantiate copies them into the world.
// Templates are shared through Resources and freed when nothing holds them.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

class Template {
public:
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// Builds a template from JSON text. `file` names the source in messages. On any
    /// error returns null with "file: /json/path: message" and leaves nothing behind.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& file,
                                           std::string* error = nullptr, const std::string& path = "");
    /// The same from an already parsed document.
    static std::shared_ptr<Template> FromJson(const Json& json, const std::string& file,
                                              std::string* error = nullptr, const std::string& path = "");

    /// The resource path it was loaded from ("Levels/Level12"); empty when parsed from text.
    const std::string& Path() const { return path_; }
    /// The file as named in messages.
    const std::string& File() const { return file_; }
    /// The root prototype; null once the world was reset under it.
    GameObject* Root() const { return root_.Get(); }
    template <class T> T* GetComponent() const {
        GameObject* root = Root();
        return root ? root->GetComponent<T>() : nullptr;
    }

private:
    Template(std::string path, std::string file, GameObject* root);
    std::string path_;
    std::string file_;
    Ref<GameObject> root_;
};

} // namespace Engine
