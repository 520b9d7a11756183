#pragma once
// Whole-file access to the data folder. Saves go through WriteAtomic so that a
// crash or a full disk never leaves a half-written file in place of a good one.
#include <memory>
#include <optional>
#include <string>

namespace Engine {

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    virtual bool Exists(const std::string& path) = 0;
    /// The whole file, or nothing when it is missing or unreadable.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
    /// Temp file in the same folder, write, flush, fsync, rename over the target,
    /// fsync the folder. On any failure before the rename the old file is untouched,
    /// the temp file is removed, a warning names the file and the OS error, and false
    /// is returned. (If only the final folder fsync fails, the new contents are in
    /// place but may not survive a power cut; that is reported as false too.)
    virtual bool WriteAtomic(const std::string& path, const std::string& bytes) = 0;
    /// Plain append (for logs such as analytics.jsonl); creates the file, not its folder.
    virtual bool Append(const std::string& path, const std::string& bytes) = 0;
    /// True when a file was removed; false when there was none or it could not be removed.
    virtual bool Delete(const std::string& path) = 0;
    /// Creates the folder and its parents; true when the folder exists afterwards.
    virtual bool CreateDirectories(const std::string& path) = 0;
};

class RealFileSystem : public IFileSystem {
public:
    bool Exists(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path) override;
    bool WriteAtomic(const std::string& path, const std::string& bytes) override;
    bool Append(const std::string& path, const std::string& bytes) override;
    bool Delete(const std::string& path) override;
    bool CreateDirectories(const std::string& path) override;
};

/// A real file system with faults on demand, for tests of what survives a failed save.
class FaultyFileSystem : public RealFileSystem {
public:
    enum class Fault {
        None,
        FailWrite,     ///< the n-th atomic write fails before anything is written
        ShortWrite,    ///< the n-th atomic write stops after `shortBytes` bytes (disk full)
        FailFsync,     ///< the n-th atomic write fails at fsync of the temp file
        FailRename,    ///< the n-th atomic write fails at the rename
    };
    /// "None", "FailWrite", "ShortWrite", "FailFsync", "FailRename".
    static const char* FaultName(Fault fault);

    /// Arm a fault for the n-th (1-based) atomic write from now. It fires once.
    void Arm(Fault fault, int nthWrite = 1, size_t shortBytes = 0);
    void Disarm();
    int WritesSeen() const { return writes_; }

    bool WriteAtomic(const std::string& path, const std::string& bytes) override;

private:
    Fault fault_ = Fault::None;
    int armedAt_ = 0;
    int writes_ = 0;
    size_t shortBytes_ = 0;
};

/// The process-wide file system (a RealFileSystem unless a test swaps it).
IFileSystem& Files();
/// Swap the process-wide file system; pass nullptr to restore the real one.
void SetFiles(std::shared_ptr<IFileSystem> fs);

/// The persistent data folder: $EVADE_DATA_DIR, else $XDG_DATA_HOME/evade, else
/// ~/.local/share/evade. Created on first use. `--data-dir` overrides it.
/// Set it at start-up (or in a test fixture), not while other threads use it.
const std::string& DataFolder();
/// Where the data folder is (as DataFolder() would use it), without creating it:
/// a program checks it before anything is written there.
std::string DataFolderPath();
void SetDataFolder(const std::string& path);
/// Forgets SetDataFolder; the next DataFolder() resolves from the environment again.
void ResetDataFolder();
/// DataFolder() + "/" + name.
std::string DataPath(const std::string& name);

/// Read-only game content (scenes, templates): $EVADE_CONTENT_DIR, else the
/// source tree's data/ folder (EVADE_DEFAULT_CONTENT_DIR, when it exists), else ./data.
const std::string& ContentFolder();
void SetContentFolder(const std::string& path);

} // namespace Engine
