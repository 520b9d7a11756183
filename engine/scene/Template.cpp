/*
 * Turns JSON text or a parsed document into a template that owns one prototype hierarchy. Parse
 * handles only the text and its syntax errors, then passes on to FromJson, which builds the whole
 * tree before it binds references, because a reference may name an object that comes later in the
 * document.
 */
#include "engine/scene/Template.h"

#include "engine/scene/TemplateFormat.h"

namespace Engine {

Template::Template(std::string path, std::string file, GameObject* root)
    : path_(std::move(path)), file_(std::move(file)), root_(root) {}

Template::~Template() {
    if (GameObject* root = root_.Get()) DestroyImmediate(root);
}

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& file, std::string* error,
                                          const std::string& path) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann's text starts with "[json.exception.parse_error.101] "; the rest says where.
        std::string what = e.what();
        if (auto pos = what.find("] "); what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            what = what.substr(pos + 2);
        if (error) *error = file + ": invalid JSON: " + what;
        return nullptr;
    }
    return FromJson(json, file, error, path);
}

std::shared_ptr<Template> Template::FromJson(const Json& json, const std::string& file, std::string* error,
                                             const std::string& path) {
    LoadContext ctx(file);
    GameObject* root = ReadPrototype(json, ctx, "");
    // ReadPrototype frees its own partial tree, but when binding fails the tree is complete and
    // must be destroyed here.
    if (root && !ctx.ResolveReferences()) {
        DestroyImmediate(root);
        root = nullptr;
    }
    if (!root) {
        if (error) *error = ctx.Error();
        return nullptr;
    }
    return std::shared_ptr<Template>(new Template(path, file, root));
}

} // namespace Engine
