/*
 * Turns a resource path into parsed JSON, reporting a missing or malformed file as an AssetError
 * that starts with the file's label.
 */
#include "engine/anim/AssetJson.h"

#include "engine/platform/FileSystem.h"

namespace Engine::AssetJson {

Json ReadResource(const std::string& resourcePath, std::string* fileLabel) {
    const std::string label = resourcePath + ".json";
    // Filled in before the read, so the caller has the label even when this throws.
    if (fileLabel) *fileLabel = label;
    const std::string file = ContentFolder() + "/resources/" + label;
    std::optional<std::string> text = Files().Read(file);
    if (!text) throw AssetError(label + ": file not found in " + ContentFolder() + "/resources");
    try {
        return Json::parse(*text);
    } catch (const Json::parse_error& e) {
        throw AssetError(label + ": not valid JSON (" + e.what() + ")");
    }
}

} // namespace Engine::AssetJson
