#pragma once
// Records the system calls a real file layer makes, passing each on to the OS,
// so a test can check that a save is durable: its data written and synced before
// the rename, and the folder synced after it.
//
//   auto calls = std::make_shared<FileCallRecorder>();
//   Engine::SetFiles(calls->FileSystem());
//   ... a save ...
//   EXPECT_EQ(calls->DurabilityOf(path), FileCallRecorder::kDurable);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace Engine::Testing {

class FileCallRecorder : public IFileCalls, public std::enable_shared_from_this<FileCallRecorder> {
public:
    /// The steps of one atomic write of a file, as DurabilityOf names them.
    static inline const std::vector<std::string> kDurable = {"write temp", "fsync temp", "close temp",
                                                             "rename temp", "fsync folder"};

    struct Call {
        std::string name;  ///< "open", "write", "fsync", "close", "rename", "unlink"
        std::string path;  ///< the file the call was about (for fd calls: the path it was opened as)
        std::string to;    ///< rename only
    };

    /// A real file system that makes its calls through this recorder (which it keeps alive).
    std::shared_ptr<IFileSystem> FileSystem() {
        struct Owning : RealFileSystem {
            explicit Owning(std::shared_ptr<FileCallRecorder> r) : RealFileSystem(*r), keep(std::move(r)) {}
            std::shared_ptr<FileCallRecorder> keep;
        };
        return std::make_shared<Owning>(shared_from_this());
    }

    const std::vector<Call>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

    /// The steps that brought `path` its latest content, in the order they were made:
    /// "write temp" (once however many write calls), "fsync temp", "close temp",
    /// "rename temp" (onto `path`), "fsync folder" (its folder, after the rename).
    /// Empty when nothing was renamed onto `path`.
    std::vector<std::string> DurabilityOf(const std::string& path) const {
        size_t rename = calls_.size();
        for (size_t i = calls_.size(); i-- > 0;)
            if (calls_[i].name == "rename" && calls_[i].to == path) {
                rename = i;
                break;
            }
        if (rename == calls_.size()) return {};
        const std::string temp = calls_[rename].path;
        size_t opened = 0;  // the temp file's creation, the start of this write
        for (size_t i = rename; i-- > 0;)
            if (calls_[i].name == "open" && calls_[i].path == temp) {
                opened = i;
                break;
            }
        std::vector<std::string> steps;
        auto add = [&](const std::string& step) {
            if (steps.empty() || steps.back() != step) steps.push_back(step);
        };
        for (size_t i = opened; i < rename; ++i)
            if (calls_[i].path == temp && calls_[i].name != "open") add(calls_[i].name + " temp");
        add("rename temp");
        const std::string folder = FolderOf(path);
        for (size_t i = rename + 1; i < calls_.size(); ++i) {
            if (calls_[i].path == temp) break;  // another write reusing the name (never happens)
            if (calls_[i].name == "fsync" && calls_[i].path == folder) {
                add("fsync folder");
                break;
            }
        }
        return steps;
    }

    int Open(const char* path, int flags, mode_t mode) override {
        const int fd = PosixCalls().Open(path, flags, mode);
        if (fd >= 0) open_[fd] = path;
        calls_.push_back({"open", path, ""});
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        calls_.push_back({"write", PathOf(fd), ""});
        return PosixCalls().Write(fd, data, size);
    }
    int Fsync(int fd) override {
        calls_.push_back({"fsync", PathOf(fd), ""});
        return PosixCalls().Fsync(fd);
    }
    int Close(int fd) override {
        calls_.push_back({"close", PathOf(fd), ""});
        open_.erase(fd);
        return PosixCalls().Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        calls_.push_back({"rename", from, to});
        return PosixCalls().Rename(from, to);
    }
    int Unlink(const char* path) override {
        calls_.push_back({"unlink", path, ""});
        return PosixCalls().Unlink(path);
    }

private:
    static std::string FolderOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? "." : path.substr(0, slash);
    }
    std::string PathOf(int fd) const {
        auto it = open_.find(fd);
        return it == open_.end() ? "fd " + std::to_string(fd) : it->second;
    }

    std::vector<Call> calls_;
    std::map<int, std::string> open_;
};

} // namespace Engine::Testing
