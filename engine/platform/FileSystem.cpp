#include "engine/platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

using Fault = FaultyFileSystem::Fault;

std::string ErrorText(int err) { return std::strerror(err); }

/// Writes all of `size` bytes, riding out partial writes and signals.
/// Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // no progress and no error: treat as a failed device
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int CloseChecked(int fd) {
    // Linux closes the descriptor even when close() reports EINTR, so never retry.
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

std::atomic<unsigned> gTempCounter{0};

/// The atomic save itself. `fault` injects one failure at the named step, so the
/// tests exercise exactly the clean-up paths a real failure would take.
bool AtomicWrite(const std::string& path, const std::string& bytes, Fault fault, size_t shortBytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        LogWarning("Cannot save " + path + ": not a file path");
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string temp = (folder / ("." + name + ".tmp." + std::to_string(::getpid()) + "." +
                                        std::to_string(gTempCounter.fetch_add(1)))).string();

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogWarning("Cannot save " + path + ": " + ErrorText(errno));
        return false;
    }

    // Everything from here on must remove the temp file when it fails.
    auto fail = [&](const char* step, int err, bool closeFd) {
        if (closeFd) ::close(fd);
        ::unlink(temp.c_str());
        LogWarning("Cannot save " + path + " (" + step + "): " + ErrorText(err));
        return false;
    };

    int err = 0;
    if (fault == Fault::FailWrite) {
        err = ENOSPC;
    } else if (fault == Fault::ShortWrite) {
        err = WriteAll(fd, bytes.data(), std::min(shortBytes, bytes.size()));
        if (err == 0) err = ENOSPC;
    } else {
        err = WriteAll(fd, bytes.data(), bytes.size());
    }
    if (err != 0) return fail("write", err, true);

    if (fault == Fault::FailFsync) err = EIO;
    else if (::fsync(fd) != 0) err = errno;
    if (err != 0) return fail("fsync", err, true);

    if ((err = CloseChecked(fd)) != 0) return fail("close", err, false);

    if (fault == Fault::FailRename) err = EIO;
    else if (::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) return fail("rename", err, false);

    // The rename is only durable once the folder entry itself is on disk.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        LogWarning("Saved " + path + " but cannot open its folder to sync it: " + ErrorText(errno));
        return false;
    }
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        // EINVAL/ENOTSUP: the file system has no folder sync; nothing more can be done.
        const int syncErr = errno;
        ::close(dirFd);
        LogWarning("Saved " + path + " but syncing its folder failed: " + ErrorText(syncErr));
        return false;
    }
    ::close(dirFd);
    return true;
}

std::mutex gPathsMutex;
std::shared_ptr<IFileSystem> gFiles;
std::string gDataFolder;
bool gDataFolderResolved = false;
bool gDataFolderCreated = false;
std::string gContentFolder;
bool gContentFolderResolved = false;

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string ResolveDataFolder() {
    if (std::string dir = EnvOrEmpty("EVADE_DATA_DIR"); !dir.empty()) return dir;
    // The base-directory convention says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = EnvOrEmpty("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return WithoutTrailingSlashes(xdg) + "/evade";
    return WithoutTrailingSlashes(HomeFolder()) + "/.local/share/evade";
}

std::string ResolveContentFolder() {
    if (std::string dir = EnvOrEmpty("EVADE_CONTENT_DIR"); !dir.empty()) return dir;
#ifdef EVADE_DEFAULT_CONTENT_DIR
    std::error_code ec;
    if (std::filesystem::is_directory(EVADE_DEFAULT_CONTENT_DIR, ec)) return EVADE_DEFAULT_CONTENT_DIR;
#endif
    return "./data";
}

} // namespace

// --- RealFileSystem ---------------------------------------------------------

bool RealFileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> RealFileSystem::Read(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno != ENOENT) LogWarning("Cannot read " + path + ": " + ErrorText(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        LogWarning("Cannot read " + path + ": not a regular file");
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            LogWarning("Cannot read " + path + ": " + ErrorText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool RealFileSystem::WriteAtomic(const std::string& path, const std::string& bytes) {
    return AtomicWrite(path, bytes, Fault::None, 0);
}

bool RealFileSystem::Append(const std::string& path, const std::string& bytes) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        LogWarning("Cannot append to " + path + ": " + ErrorText(errno));
        return false;
    }
    int err = WriteAll(fd, bytes.data(), bytes.size());
    const int closeErr = CloseChecked(fd);
    if (err == 0) err = closeErr;
    if (err != 0) {
        LogWarning("Cannot append to " + path + ": " + ErrorText(err));
        return false;
    }
    return true;
}

bool RealFileSystem::Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno != ENOENT) LogWarning("Cannot delete " + path + ": " + ErrorText(errno));
    return false;
}

bool RealFileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (std::error_code dirEc; std::filesystem::is_directory(path, dirEc)) return true;
    LogWarning("Cannot create folder " + path + ": " + (ec ? ec.message() : std::string("not a folder")));
    return false;
}

// --- FaultyFileSystem -------------------------------------------------------

const char* FaultyFileSystem::FaultName(Fault fault) {
    switch (fault) {
        case Fault::None: return "None";
        case Fault::FailWrite: return "FailWrite";
        case Fault::ShortWrite: return "ShortWrite";
        case Fault::FailFsync: return "FailFsync";
        case Fault::FailRename: return "FailRename";
    }
    return "Unknown";
}

void FaultyFileSystem::Arm(Fault fault, int nthWrite, size_t shortBytes) {
    fault_ = fault;
    armedAt_ = writes_ + (nthWrite < 1 ? 1 : nthWrite);
    shortBytes_ = shortBytes;
}

void FaultyFileSystem::Disarm() {
    fault_ = Fault::None;
    armedAt_ = 0;
}

bool FaultyFileSystem::WriteAtomic(const std::string& path, const std::string& bytes) {
    ++writes_;
    Fault fault = Fault::None;
    if (fault_ != Fault::None && writes_ == armedAt_) {
        fault = fault_;
        Disarm();
    }
    return AtomicWrite(path, bytes, fault, shortBytes_);
}

// --- Process-wide access ----------------------------------------------------

IFileSystem& Files() {
    std::lock_guard lock(gPathsMutex);
    if (!gFiles) gFiles = std::make_shared<RealFileSystem>();
    return *gFiles;
}

void SetFiles(std::shared_ptr<IFileSystem> fs) {
    std::lock_guard lock(gPathsMutex);
    gFiles = fs ? std::move(fs) : std::make_shared<RealFileSystem>();
}

const std::string& DataFolder() {
    std::string warning;  // logged after unlocking, so a listener may use the data folder
    {
        std::lock_guard lock(gPathsMutex);
        if (!gDataFolderResolved) {
            gDataFolder = WithoutTrailingSlashes(ResolveDataFolder());
            gDataFolderResolved = true;
            gDataFolderCreated = false;
        }
        if (!gDataFolderCreated) {
            // Created straight through the real file system: a test's faulty one must
            // not stop the folder from existing.
            std::error_code ec;
            std::filesystem::create_directories(gDataFolder, ec);
            if (std::filesystem::is_directory(gDataFolder, ec)) gDataFolderCreated = true;
            // A path that exists as a file fails with no error code at all: say what it is.
            else if (std::filesystem::exists(gDataFolder, ec)) warning = "Cannot use " + gDataFolder + " as the data folder: it is a file, not a folder";
            else warning = "Cannot create data folder " + gDataFolder + ": " + ec.message();
        }
    }
    if (!warning.empty()) LogWarning(warning);
    return gDataFolder;
}

std::string DataFolderPath() {
    std::lock_guard lock(gPathsMutex);
    return gDataFolderResolved ? gDataFolder : WithoutTrailingSlashes(ResolveDataFolder());
}

void SetDataFolder(const std::string& path) {
    std::lock_guard lock(gPathsMutex);
    gDataFolder = WithoutTrailingSlashes(path.empty() ? std::string(".") : path);
    gDataFolderResolved = true;
    gDataFolderCreated = false;
}

void ResetDataFolder() {
    std::lock_guard lock(gPathsMutex);
    gDataFolder.clear();
    gDataFolderResolved = false;
    gDataFolderCreated = false;
}

std::string DataPath(const std::string& name) { return DataFolder() + "/" + name; }

const std::string& ContentFolder() {
    std::lock_guard lock(gPathsMutex);
    if (!gContentFolderResolved) {
        gContentFolder = WithoutTrailingSlashes(ResolveContentFolder());
        gContentFolderResolved = true;
    }
    return gContentFolder;
}

void SetContentFolder(const std::string& path) {
    std::lock_guard lock(gPathsMutex);
    gContentFolder = WithoutTrailingSlashes(path);
    gContentFolderResolved = !path.empty();
}

} // namespace Engine
