/*
 * Reads, appends to, lists and deletes whole files, replaces them atomically, and settles where
 * the data and content folders are. An atomic save runs through an IFileCalls object, so
 * FaultyFileSystem can have one chosen save fail at a chosen system call while the steps stay
 * those of a real save. A save killed midway leaves a temporary file whose name carries the pid of
 * its writer; RemoveStaleTempFiles reads that pid back to decide what may go. The process-wide
 * file system and both folder paths are resolved on first use and kept in globals behind one
 * mutex.
 */
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Log.h"

namespace Engine {

namespace {

// A save that is a folder is met on every save attempt of a run; saying so once per
// path is enough, and keeps the log readable when the game saves each frame.
void WarnNotRegularOnce(const std::string& path) {
    // Function statics, so the set of paths already warned about lasts for the whole process and
    // is shared by all file systems and threads.
    static std::mutex mutex;
    static std::set<std::string> warned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert() reports false for a path already in the set. The lock ends with this block,
        // before the log call, so whatever logging sets off may read files without meeting a held
        // mutex.
        if (!warned.insert(path).second) return;
    }
    LogWarning("Cannot read " + path + ": not a regular file");
}

using Fault = FaultInjectingCalls::Fault;

// Copies the message into a string at once, since a later strerror call may overwrite the storage
// it points to.
std::string ErrorText(int err) { return std::strerror(err); }

/// Writes all of `size` bytes, riding out partial writes and signals.
/// Returns 0 or the errno of the failure.
int WriteAll(IFileCalls& sys, int fd, const char* data, size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked: with 10 bytes and n = 4, data moves on by 4 and
        // the loop comes round for the other 6. Empty input makes no call and counts as success.
        const ssize_t n = sys.Write(fd, data, size);
        if (n < 0) {
            // An interrupted call that returns -1 wrote nothing, so the same range is tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // no progress and no error: treat as a failed device
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Returns 0 or the errno of the failure. Either way the descriptor is spent and must not be used
// or closed again.
int CloseChecked(IFileCalls& sys, int fd) {
    // Linux closes the descriptor even when close() reports EINTR, so never retry.
    if (sys.Close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

// Gives each save of this process its own temp name, even when two threads save the same target;
// the pid in the name keeps processes apart.
std::atomic<unsigned> gTempCounter{0};

/// The atomic save itself, one call at a time through `sys`.
bool AtomicWrite(IFileCalls& sys, const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string name = target.filename().string();
    // A path such as "saves/" has an empty file name, and "." and ".." name folders, so none of
    // them can be a rename target.
    if (name.empty() || name == "." || name == "..") {
        LogWarning("Cannot save " + path + ": not a file path");
        return false;
    }
    // The temp file must sit in the target's own folder, because rename cannot cross file systems.
    // A bare "settings.json" has no parent path, so "." stands in; otherwise the folder could not
    // be opened for its sync below.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Pid 4242 saving settings.json for the first time makes ".settings.json.tmp.4242.0".
    // ParseTempFileName takes this form apart, so the two must change together.
    const std::string temp = (folder / ("." + name + ".tmp." + std::to_string(::getpid()) + "." +
                                        std::to_string(gTempCounter.fetch_add(1)))).string();

    // O_EXCL makes the open fail if the name already exists, so a save never writes into a file
    // left by someone else.
    const int fd = sys.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogWarning("Cannot save " + path + ": " + ErrorText(errno));
        return false;
    }

    // Everything from here on must remove the temp file when it fails.
    auto fail = [&](const char* step, int err, bool closeFd) {
        // closeFd is false once the descriptor has been closed: its number may by then belong to a
        // file opened by another thread. The error comes in by value, so the close and unlink here
        // cannot change what is logged.
        if (closeFd) sys.Close(fd);
        sys.Unlink(temp.c_str());
        LogWarning("Cannot save " + path + " (" + step + "): " + ErrorText(err));
        return false;
    };

    int err = WriteAll(sys, fd, bytes.data(), bytes.size());
    if (err != 0) return fail("write", err, true);

    // Without this the rename can reach the disk before the data does, and a power
    // cut leaves an empty file where the old save was.
    if (sys.Fsync(fd) != 0) return fail("fsync", errno, true);

    // Some file systems report a failed write only at close, so this is checked while the old file
    // is still in place.
    if ((err = CloseChecked(sys, fd)) != 0) return fail("close", err, false);

    // Replaces the target in one step: a reader opening the path gets the whole old file or the
    // whole new one. After this the temp name is gone, so later failures have nothing to remove.
    if (sys.Rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno, false);

    // The rename is only durable once the folder entry itself is on disk.
    const int dirFd = sys.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // From here on, false means the new contents are in place but their durability is not
    // confirmed.
    if (dirFd < 0) {
        LogWarning("Saved " + path + " but cannot open its folder to sync it: " + ErrorText(errno));
        return false;
    }
    if (sys.Fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        // EINVAL/ENOTSUP: the file system has no folder sync; nothing more can be done.
        const int syncErr = errno;
        // Closing can overwrite errno, so the sync's error was saved first.
        sys.Close(dirFd);
        LogWarning("Saved " + path + " but syncing its folder failed: " + ErrorText(syncErr));
        return false;
    }
    sys.Close(dirFd);
    return true;
}

// Signal 0 checks that the process exists without sending anything. A pid of 0 or below would
// address process groups, and one beyond pid_t would change in the cast, so both count as not
// running. A pid since reused by another process counts as running.
bool ProcessRuns(long pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Guards all the globals below. A "resolved" flag says that its path holds a value, even one set
// by hand; gDataFolderCreated says that the current data folder has been seen to exist as a
// folder.
std::mutex gPathsMutex;
std::shared_ptr<IFileSystem> gFiles;
std::string gDataFolder;
bool gDataFolderResolved = false;
bool gDataFolderCreated = false;
std::string gContentFolder;
bool gContentFolderResolved = false;

// An unset variable and an empty one look the same to callers, and both fall through to the next
// choice.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// "/data//" becomes "/data", so that appending "/" + name gives a single slash. The root "/" stays
// as it is, and so does an empty string.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    // Without HOME the user database is asked. Its record lives in storage that later lookups may
    // reuse, so the folder is returned as a string copy.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    // The last resort is the current folder, which makes the data path relative.
    return ".";
}

std::string ResolveDataFolder() {
    // Taken as given, with no "/evade" added, unlike the two choices below.
    if (std::string dir = EnvOrEmpty("EVADE_DATA_DIR"); !dir.empty()) return dir;
    // The base-directory convention says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = EnvOrEmpty("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return WithoutTrailingSlashes(xdg) + "/evade";
    // With HOME=/home/player/ this gives /home/player/.local/share/evade.
    return WithoutTrailingSlashes(HomeFolder()) + "/.local/share/evade";
}

std::string ResolveContentFolder() {
    if (std::string dir = EnvOrEmpty("EVADE_CONTENT_DIR"); !dir.empty()) return dir;
#ifdef EVADE_DEFAULT_CONTENT_DIR
    // The error_code overload keeps a failed lookup from throwing; it simply leads on to the
    // fallback.
    std::error_code ec;
    if (std::filesystem::is_directory(EVADE_DEFAULT_CONTENT_DIR, ec)) return EVADE_DEFAULT_CONTENT_DIR;
#endif
    return "./data";
}

} // namespace

// --- RealFileSystem ---------------------------------------------------------

bool RealFileSystem::Exists(const std::string& path) {
    // stat follows symbolic links, so a link to nothing does not exist here, while a folder does.
    // A path that cannot be examined also gives false.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> RealFileSystem::Read(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A missing file is an ordinary answer, such as a first run without a save, and is not
        // logged.
        if (errno != ENOENT) LogWarning("Cannot read " + path + ": " + ErrorText(errno));
        return std::nullopt;
    }
    // A folder can be opened read-only without error, so the type has to be checked. Asking the
    // open descriptor, not the path, checks the very object that is read below.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        WarnNotRegularOnce(path);
        return std::nullopt;
    }
    std::string out;
    // The size only spares reallocations. The loop reads until end of file, so a file that grows
    // or shrinks in the meantime is still read to its actual end.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may set errno itself.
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
    // The calls given to the constructor are used here, which is how an injected fault reaches the
    // save.
    return AtomicWrite(*calls_, path, bytes);
}

bool RealFileSystem::Append(const std::string& path, const std::string& bytes) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        LogWarning("Cannot append to " + path + ": " + ErrorText(errno));
        return false;
    }
    // Appending goes straight to the OS calls, past calls_, so injected faults do not touch it. It
    // is not atomic either: bytes written before a failure stay in the file.
    int err = WriteAll(PosixCalls(), fd, bytes.data(), bytes.size());
    const int closeErr = CloseChecked(PosixCalls(), fd);
    // The write's error is the earlier cause, so it wins over one from close.
    if (err == 0) err = closeErr;
    if (err != 0) {
        LogWarning("Cannot append to " + path + ": " + ErrorText(err));
        return false;
    }
    return true;
}

bool RealFileSystem::Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    // Deleting what is not there returns false but logs nothing.
    if (errno != ENOENT) LogWarning("Cannot delete " + path + ": " + ErrorText(errno));
    return false;
}

bool RealFileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The outcome is judged by whether the folder is there now, so one that already existed, or
    // that another process has just made, counts as success.
    if (std::error_code dirEc; std::filesystem::is_directory(path, dirEc)) return true;
    LogWarning("Cannot create folder " + path + ": " + (ec ? ec.message() : std::string("not a folder")));
    return false;
}

std::vector<std::string> RealFileSystem::List(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors end the loop instead of throwing. The iterator itself leaves out "." and "..".
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes the result the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// --- POSIX calls ------------------------------------------------------------

int PosixFileCalls::Open(const char* path, int flags, mode_t mode) {
    // Open retries interruptions itself, as AtomicWrite takes any negative result as final. Write
    // below passes EINTR on, because WriteAll handles it.
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}
ssize_t PosixFileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int PosixFileCalls::Fsync(int fd) { return ::fsync(fd); }
int PosixFileCalls::Close(int fd) { return ::close(fd); }
int PosixFileCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int PosixFileCalls::Unlink(const char* path) { return ::unlink(path); }

IFileCalls& PosixCalls() {
    // Built on the first call, so file systems constructed during static initialisation can
    // already use it.
    static PosixFileCalls calls;
    return calls;
}

// --- Leftovers of writes that never finished ----------------------------------

std::optional<TempFileName> ParseTempFileName(const std::string& name) {
    // "." target ".tmp." pid "." counter, where the target itself may hold dots.
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    // Parsed from the right, because only the last two dots are sure to be separators. In
    // ".settings.json.tmp.4242.7" lastDot is 23 and pidDot is 18; the ".tmp" before pidDot starts
    // at 14, leaving "settings.json" as the target.
    const size_t lastDot = name.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) return std::nullopt;
    const size_t pidDot = name.rfind('.', lastDot - 1);
    // The leading dot and ".tmp" take five characters, so the dot before the pid cannot come
    // earlier than index 5.
    if (pidDot == std::string::npos || pidDot < 5) return std::nullopt;
    auto digits = [](std::string_view s) {
        // Up to 18 digits always fit a 64-bit long, so std::stol below cannot overflow there.
        // Signs and spaces, which stol would accept, are refused.
        return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view counter(name.data() + lastDot + 1, name.size() - lastDot - 1);
    const std::string_view pid(name.data() + pidDot + 1, lastDot - pidDot - 1);
    if (!digits(counter) || !digits(pid)) return std::nullopt;
    constexpr std::string_view kTmp = ".tmp";
    if (pidDot < 1 + kTmp.size() || name.compare(pidDot - kTmp.size(), kTmp.size(), kTmp) != 0) return std::nullopt;
    TempFileName out;
    out.target = name.substr(1, pidDot - kTmp.size() - 1);
    // "..tmp.1.2" gets this far with nothing between the leading dot and ".tmp".
    if (out.target.empty()) return std::nullopt;
    out.pid = std::stol(std::string(pid));
    return out;
}

size_t RemoveStaleTempFiles(IFileSystem& fs, const std::string& folder) {
    size_t removed = 0;
    const long self = static_cast<long>(::getpid());
    for (const std::string& name : fs.List(folder)) {
        const auto temp = ParseTempFileName(name);
        // This process is skipped because another of its threads may be in the middle of a save.
        // For other pids a live process may still be about to rename its file.
        if (!temp || temp->pid == self || ProcessRuns(temp->pid)) continue;
        // Counts only files that this call really removed, so one that vanished in the meantime is
        // left out.
        if (fs.Delete(folder + "/" + name)) ++removed;
    }
    if (removed) LogInfo("Removed " + std::to_string(removed) + " unfinished temporary file(s) from " + folder);
    return removed;
}

// --- Faults -----------------------------------------------------------------

void FaultInjectingCalls::Set(Fault fault, size_t shortBytes) {
    fault_ = fault;
    shortBytes_ = shortBytes;
    // Drops what was left of an earlier short write, so the next Write works out its limit afresh
    // from its own size.
    budget_.reset();
}

ssize_t FaultInjectingCalls::Write(int fd, const void* data, size_t size) {
    if (fault_ == Fault::FailWrite) {
        // The inner call is never made, so the temp file stays empty; errno must be set because
        // WriteAll reads it.
        errno = ENOSPC;
        return -1;
    }
    if (fault_ == Fault::ShortWrite) {
        // The first call sees the whole of the data: a cut must leave at least its last byte out.
        if (!budget_) budget_ = std::min(shortBytes_, size > 0 ? size - 1 : 0);
        // With shortBytes = 10 and 4 bytes to save, the limit becomes 3: the first call writes 3,
        // WriteAll comes back for the last byte, and this branch fails it as a full disk.
        if (*budget_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, *budget_);
        const ssize_t written = inner_.Write(fd, data, n);
        // Only bytes really written are charged, so an interrupted or partial inner write leaves
        // the rest of the allowance.
        if (written > 0) *budget_ -= static_cast<size_t>(written);
        return written;
    }
    return inner_.Write(fd, data, size);
}

int FaultInjectingCalls::Fsync(int fd) {
    if (fault_ == Fault::FailFsync) {
        fault_ = Fault::None;  // only the temporary file's sync; the folder's comes later
        errno = EIO;
        return -1;
    }
    return inner_.Fsync(fd);
}

int FaultInjectingCalls::Rename(const char* from, const char* to) {
    if (fault_ == Fault::FailRename) {
        // The inner rename is not made, so the old target stays as it was and AtomicWrite removes
        // the temp file.
        errno = EIO;
        return -1;
    }
    return inner_.Rename(from, to);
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
    // Reached only by a value outside the enum.
    return "Unknown";
}

void FaultyFileSystem::Arm(Fault fault, int nthWrite, size_t shortBytes) {
    fault_ = fault;
    // Stored as an absolute write number: after 3 writes, Arm(fault, 2) gives 5, so the next save
    // passes and the one after it fails. Values below 1 mean the next save. Arming again replaces
    // the earlier fault.
    armedAt_ = writes_ + (nthWrite < 1 ? 1 : nthWrite);
    shortBytes_ = shortBytes;
}

void FaultyFileSystem::Disarm() {
    fault_ = Fault::None;
    armedAt_ = 0;
}

bool FaultyFileSystem::WriteAtomic(const std::string& path, const std::string& bytes) {
    // Counts each attempt, failed ones included, since armedAt_ is compared with this number.
    ++writes_;
    if (fault_ == Fault::None || writes_ != armedAt_) return RealFileSystem::WriteAtomic(path, bytes);
    faults_.Set(fault_, shortBytes_);
    // Disarmed before the save, after the fault has been handed to faults_, so it fires once
    // whatever the outcome.
    Disarm();
    const bool ok = RealFileSystem::WriteAtomic(path, bytes);
    // FailWrite, ShortWrite and FailRename stay set in faults_ until cleared and would otherwise
    // fail the next save as well.
    faults_.Clear();
    return ok;
}

// --- Process-wide access ----------------------------------------------------

IFileSystem& Files() {
    std::lock_guard lock(gPathsMutex);
    if (!gFiles) gFiles = std::make_shared<RealFileSystem>();
    // The reference is good only while the object lives: SetFiles drops this owner, so callers
    // should not keep it across a swap.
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
        // The environment is read once and the answer kept; later changes to the variables count
        // only after ResetDataFolder.
        if (!gDataFolderResolved) {
            gDataFolder = WithoutTrailingSlashes(ResolveDataFolder());
            gDataFolderResolved = true;
            gDataFolderCreated = false;
        }
        // Tried again on each call until it succeeds, so a folder that could not be made at first
        // is picked up once it can be. After success the disk is not checked again.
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
    // An unresolved path is worked out but not stored, so asking here does not fix the choice for
    // a later DataFolder().
    return gDataFolderResolved ? gDataFolder : WithoutTrailingSlashes(ResolveDataFolder());
}

void SetDataFolder(const std::string& path) {
    std::lock_guard lock(gPathsMutex);
    // An empty path means the current folder; left empty, it would turn DataPath("x") into "/x" at
    // the root.
    gDataFolder = WithoutTrailingSlashes(path.empty() ? std::string(".") : path);
    gDataFolderResolved = true;
    // The new folder has not been checked yet; the next DataFolder() creates it.
    gDataFolderCreated = false;
}

void ResetDataFolder() {
    std::lock_guard lock(gPathsMutex);
    gDataFolder.clear();
    gDataFolderResolved = false;
    gDataFolderCreated = false;
}

// Goes through DataFolder(), so merely building a path may create the folder.
std::string DataPath(const std::string& name) { return DataFolder() + "/" + name; }

const std::string& ContentFolder() {
    std::lock_guard lock(gPathsMutex);
    // Unlike the data folder, this one is never created or checked here; a wrong path shows only
    // when content is read.
    if (!gContentFolderResolved) {
        gContentFolder = WithoutTrailingSlashes(ResolveContentFolder());
        gContentFolderResolved = true;
    }
    return gContentFolder;
}

void SetContentFolder(const std::string& path) {
    std::lock_guard lock(gPathsMutex);
    gContentFolder = WithoutTrailingSlashes(path);
    // An empty path clears the choice, so the next ContentFolder() resolves it from the
    // environment again.
    gContentFolderResolved = !path.empty();
}

} // namespace Engine
