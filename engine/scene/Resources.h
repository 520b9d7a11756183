#pragma once
// Templates by resource path. "Levels/Level12" is the file
// data/resources/Levels/Level12.json under the content folder (Engine::ContentFolder()).
// Loaded templates are cached and shared; UnloadUnused releases those nothing holds.
// A released template stays parsed for the rest of the run: loaded again, it is
// taken as it is unless its file changed since (its size or the hash of its
// bytes differs) or ForgetParsed / UnloadAll let it go. Templates in use are not
// checked against their files.
//
// Resource paths come from code, from templates and from remote values, so they are
// content paths only: relative, '/'-separated, with no empty, "." or ".." segment.
// Nothing named by one can lie outside the content folder.
#include <memory>
#include <string>

#include "engine/scene/Template.h"

namespace Engine {

/// Whether `path` is a content path (see above); false with the reason in `why`.
bool IsContentPath(const std::string& path, std::string* why = nullptr);

class Resources {
public:
    /// The template at `path`, from the cache or loaded now. On failure returns null with
    /// the reason ("data/resources/Levels/Level3.json: /children/2/...: ..."): in `error`
    /// when given, else in the log.
    static std::shared_ptr<Template> Load(const std::string& path, std::string* error = nullptr);
    /// Whether a template file exists at `path` (it may still fail to load).
    static bool Exists(const std::string& path);
    /// Releases every cached template that nothing outside the cache holds (templates
    /// that only hold each other count as unused). Returns how many were released.
    static size_t UnloadUnused();
    /// Lets go of the released templates kept parsed; returns how many.
    static size_t ForgetParsed();
    /// Forgets the whole cache (templates still held elsewhere live on); for tests and shutdown.
    static void UnloadAll();
    static bool IsLoaded(const std::string& path);
    static size_t LoadedCount();

    /// The template file on disk for a resource path.
    static std::string FilePath(const std::string& path);
    /// The file as named in messages: "data/resources/<path>.json".
    static std::string DisplayName(const std::string& path);
};

} // namespace Engine
