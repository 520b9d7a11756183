/*
 * Redirects the engine's content lookups to a private temporary directory for as long as one
 * object lives. The constructor saves the folder in force and switches to the new one, Write fills
 * it with JSON assets, and the destructor undoes the switch and deletes the directory. The folder
 * setting and both caches are shared by the whole process, so nested instances must end in reverse
 * order of creation.
 */
#pragma once
// A throw-away content folder for animation tests: files written under
// <tmp>/resources/, installed with SetContentFolder, caches cleared on both ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/platform/FileSystem.h"

namespace Engine::Testing {

class AnimTestContent {
public:
    AnimTestContent() : previous_(ContentFolder()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-anim-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer rather
        // than the string's c_str().
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = buffer.data();
        SetContentFolder(path_);
        ClipBank::ClearCache();
        AnimatorController::ClearCache();
    }
    ~AnimTestContent() {
        SetContentFolder(previous_);
        ClipBank::ClearCache();
        AnimatorController::ClearCache();
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    AnimTestContent(const AnimTestContent&) = delete;
    AnimTestContent& operator=(const AnimTestContent&) = delete;

    /// Writes resources/<resourcePath>.json.
    void Write(const std::string& resourcePath, const std::string& text) const {
        std::filesystem::path file = std::filesystem::path(path_) / "resources" / (resourcePath + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is destroyed at the end of the statement, so the text is flushed
        // and the file closed before an asset can be loaded from it.
        std::ofstream(file) << text;
    }

private:
    std::string previous_;
    std::string path_;
};

} // namespace Engine::Testing
