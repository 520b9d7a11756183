#pragma once
// Whole-file access to the data folder. Saves go through WriteAtomic so that a
// crash or a full disk never leaves a half-written file in place of a good one.
//
// The atomic write is made of a handful of system calls whose order is the whole
// point (write, sync the file, rename, sync the folder). They go through
// IFileCalls, so that a fault can be injected at the very call that fails and a
// recorder can check the order, while the steps themselves stay one code path.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Engine {

/// The system calls of an atomic write, with the OS's conventions: -1 and errno on failure.
class IFileCalls {
public:
    virtual ~IFileCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
};

/// The calls as the OS makes them.
class PosixFileCalls : public IFileCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* data, size_t size) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override;
};
/// The one process-wide set of OS calls.
IFileCalls& PosixCalls();

/// The name part of a temporary file an atomic write makes next to its target:
/// "." + target name + ".tmp." + pid + "." + counter.
struct TempFileName {
    std::string target;  ///< the file it was to replace, e.g. "settings.json"
    long pid = 0;
};
/// Whether `name` is such a temporary file, and whose.
std::optional<TempFileName> ParseTempFileName(const std::string& name);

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
    /// The names of the entries of a folder, sorted; empty when it cannot be read.
    virtual std::vector<std::string> List(const std::string& folder) = 0;
};

class RealFileSystem : public IFileSystem {
public:
    /// `calls` must outlive this file system.
    explicit RealFileSystem(IFileCalls& calls = PosixCalls()) : calls_(&calls) {}
    bool Exists(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path) override;
    bool WriteAtomic(const std::string& path, const std::string& bytes) override;
    bool Append(const std::string& path, const std::string& bytes) override;
    bool Delete(const std::string& path) override;
    bool CreateDirectories(const std::string& path) override;
    std::vector<std::string> List(const std::string& folder) override;

protected:
    IFileCalls& calls() { return *calls_; }

private:
    IFileCalls* calls_;
};

/// Removes the temporary files in `folder` that atomic writes of processes no longer
/// running left behind (a kill inside a write). Another live process's, and this
/// one's, are left alone. Returns how many were removed.
size_t RemoveStaleTempFiles(IFileSystem& fs, const std::string& folder);

/// Calls that fail on demand: one fault at its own system call, so the write takes
/// exactly the clean-up path a real failure would.
class FaultInjectingCalls : public IFileCalls {
public:
    enum class Fault {
        None,
        FailWrite,     ///< the first write call fails (ENOSPC) before anything is written
        ShortWrite,    ///< writes stop after `shortBytes` bytes (at most all but the last), then ENOSPC
        FailFsync,     ///< the first fsync (the temporary file's) fails (EIO)
        FailRename,    ///< the rename fails (EIO)
    };
    explicit FaultInjectingCalls(IFileCalls& inner = PosixCalls()) : inner_(inner) {}
    /// The fault applies to the calls from now until Clear.
    void Set(Fault fault, size_t shortBytes);
    void Clear() { Set(Fault::None, 0); }

    int Open(const char* path, int flags, mode_t mode) override { return inner_.Open(path, flags, mode); }
    ssize_t Write(int fd, const void* data, size_t size) override;
    int Fsync(int fd) override;
    int Close(int fd) override { return inner_.Close(fd); }
    int Rename(const char* from, const char* to) override;
    int Unlink(const char* path) override { return inner_.Unlink(path); }

private:
    IFileCalls& inner_;
    Fault fault_ = Fault::None;
    size_t shortBytes_ = 0;
    std::optional<size_t> budget_;  // bytes the short write still lets through
};

/// A real file system with faults on demand, for tests of what survives a failed save.
class FaultyFileSystem : public RealFileSystem {
public:
    using Fault = FaultInjectingCalls::Fault;
    FaultyFileSystem() : RealFileSystem(faults_) {}
    /// "None", "FailWrite", "ShortWrite", "FailFsync", "FailRename".
    static const char* FaultName(Fault fault);

    /// Arm a fault for the n-th (1-based) atomic write from now. It fires once.
    void Arm(Fault fault, int nthWrite = 1, size_t shortBytes = 0);
    void Disarm();
    int WritesSeen() const { return writes_; }

    bool WriteAtomic(const std::string& path, const std::string& bytes) override;

private:
    FaultInjectingCalls faults_;  // constructed after the base, which only keeps its address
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
