#pragma once
// A field that names another template by resource path ("Effects/BulletHole").
// The template is loaded on first use, through Resources, so templates may refer
// to each other (even in a cycle) without pulling everything in at load time.
#include <memory>
#include <string>

#include "engine/scene/ComponentRegistry.h"

namespace Engine {

class Template;

class TemplateRef {
public:
    TemplateRef() = default;
    /// Refers to the template at a resource path (checked when first used).
    explicit TemplateRef(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    bool IsSet() const { return !path_.empty(); }

    /// The template, loaded on first use; null when unset or when it cannot be
    /// loaded (the reason is logged once per reference).
    std::shared_ptr<Template> Get() const;
    /// The template's root (a prototype: Instantiate it, never change it).
    GameObject* Root() const;
    /// The component of type T on the template's root (a "component template").
    template <class T> T* GetComponent() const {
        GameObject* root = Root();
        return root ? root->GetComponent<T>() : nullptr;
    }
    /// Whether the template is held by this reference now.
    bool IsLoaded() const { return loaded_ != nullptr; }
    /// The template this reference holds now, without loading it.
    const std::shared_ptr<Template>& Held() const { return loaded_; }
    /// Lets go of the loaded template (Resources::UnloadUnused may then release it).
    void Release() const { loaded_.reset(); failed_ = false; }

    bool operator==(const TemplateRef& o) const { return path_ == o.path_; }

private:
    std::string path_;
    mutable std::shared_ptr<Template> loaded_;
    mutable bool failed_ = false;
};

/// Template references are written as the resource path (null: none). The path is
/// checked at load: it must stay inside the content folder and name an existing template.
template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& out, const ReadScope& s);
    static OrderedJson Write(const TemplateRef& v, WriteContext&, const FieldOptions&);
    static void Copy(const TemplateRef& src, TemplateRef& dst, const CloneRemap&) { dst = src; }
};

} // namespace Engine
