#include "game/persistence/LocalPrefs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cxxabi.h>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/util/Log.h"
#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Settings.h"
#include "game/persistence/KeptCopies.h"

using namespace Pellworth::LocalPreferences;
using Json = nlohmann::json;
using Tolvar::Core::Log;
using Tolvar::Core::LogCaller;

PrefsEvent<const std::string&, const std::string&> LocalPrefs::onLoadError;
PrefsEvent<> LocalPrefs::onLoadFinish;
PrefsEvent<> LocalPrefs::onSaveFinish;

namespace {

// Every existing save was enciphered with this key, so it stays the default of the setting.
constexpr const char* kDefaultKey = "Tp6w!Q2vL$s9Bj4&Xn7Rc1H*m8Kd5G+f";

struct FileState {
    std::unique_ptr<LocalPrefsData> data;
    std::string currentFile;
    Rijndael crypto;
    int batchDepth = 0;
    std::vector<std::pair<std::string, bool>> pendingSaves;  // file name -> encrypt, in first-noted order
    // Files whose content exists nowhere else and that could not be copied aside:
    // nothing may overwrite or delete them.
    std::set<std::string> protectedPaths;
    // Protected paths whose failed release was already reported: a save is retried every
    // time (the obstacle may be gone), but the same failure is said once, not per save.
    std::set<std::string> reportedStuck;
    bool keyWarned = false;
    int quitHook = 0;     // the application's quit hook, while the data object exists
    int flushHook = 0;    // the quit hook that writes saves still held for the end of the frame
};

FileState& State() {
    static FileState state;
    return state;
}

std::string StripMarker(std::string name) {
    const std::string marker = LocalPrefs::ENCRYPTION_SYMBOL;
    for (size_t p; (p = name.find(marker)) != std::string::npos;) name.erase(p, marker.size());
    return name;
}

std::string PlainPath(const std::string& name) { return LocalPrefs::FilesPath() + name + LocalPrefs::filesExtension; }
std::string EncryptedName(const std::string& name) {
    return name + LocalPrefs::ENCRYPTION_SYMBOL + LocalPrefs::filesExtension;
}
std::string EncryptedPath(const std::string& name) { return LocalPrefs::FilesPath() + EncryptedName(name); }

std::string StripBom(std::string text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

/// Copies a file aside (see KeptCopies) and then removes the original. Returns the
/// copy's path, or nothing when no copy could be made (the original is then untouched).
std::optional<std::string> KeepAside(const std::string& path, const char* tag) {
    std::optional<std::string> copy = KeptCopies::Keep(path, tag);
    if (!copy) return std::nullopt;
    Engine::Files().Delete(path);  // should this fail the copy still holds the content
    State().protectedPaths.erase(path);
    return copy;
}

/// A file that was read, but not all of it: the memory holds what could be read and the
/// file stays in use, but the next save would lose the rest, so a copy goes aside first.
void KeepPartlyReadable(const std::string& path) {
    if (auto copy = KeptCopies::Keep(path, "unreadable")) {
        Log::Warning(Log::Of<LocalPrefs>(), path + " holds entries that could not be read; the file was kept as " + *copy);
    } else {
        State().protectedPaths.insert(path);
        Log::Error(Log::Of<LocalPrefs>(), path + " holds entries that could not be read, and no copy could be made; "
                                               "it will not be overwritten until one can");
    }
}

/// A file that could be read in no way: it goes aside before a save could replace it.
void Quarantine(const std::string& path) {
    if (!Engine::Files().Exists(path)) return;
    if (auto aside = KeepAside(path, "unreadable")) {
        Log::Error(Log::Of<LocalPrefs>(), path + " could not be read; it was kept as " + *aside);
    } else {
        State().protectedPaths.insert(path);
        Log::Error(Log::Of<LocalPrefs>(), path + " could not be read, nor copied aside; it will not be overwritten or deleted");
    }
}

/// Before a save destroys `path`: true when that is safe (it is not protected, or it could now be copied aside).
bool ReleaseForOverwrite(const std::string& path) {
    FileState& s = State();
    if (!s.protectedPaths.count(path)) return true;
    if (!Engine::Files().Exists(path)) {
        s.protectedPaths.erase(path);
        return true;
    }
    if (auto aside = KeepAside(path, "unreadable")) {
        Log::Error(Log::Of<LocalPrefs>(), path + " was kept as " + *aside + " before being replaced");
        return true;
    }
    return false;
}

// --- writing ------------------------------------------------------------------

void AppendString(std::string& out, const std::string& s) {
    // Nearly every key and value is plain ASCII with nothing to escape: copy it as it is.
    bool plain = true;
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    if (plain) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    // Text that is not UTF-8 is written with replacement characters: a file that the
    // reader would reject must never be produced.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendFloat(std::string& out, float v) {
    if (!std::isfinite(v)) v = 0;  // the stores refuse these; never write text no reader accepts
    if (v == 0 && std::signbit(v)) {
        out += "-0.0";  // "-0" would read back as the integer 0 and lose its sign
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back to v
    out.append(buf, end);
}

void AppendValue(std::string& out, bool v) { out += v ? "true" : "false"; }
void AppendValue(std::string& out, int32_t v) { out += std::to_string(v); }
void AppendValue(std::string& out, float v) { AppendFloat(out, v); }
void AppendValue(std::string& out, const std::string& v) { AppendString(out, v); }
void AppendValue(std::string& out, const glm::vec2& v) {
    out += "{\"x\":"; AppendFloat(out, v.x); out += ",\"y\":"; AppendFloat(out, v.y); out += '}';
}
void AppendValue(std::string& out, const glm::vec3& v) {
    out += "{\"x\":"; AppendFloat(out, v.x); out += ",\"y\":"; AppendFloat(out, v.y);
    out += ",\"z\":"; AppendFloat(out, v.z); out += '}';
}
void AppendValue(std::string& out, const glm::vec4& v) {
    out += "{\"x\":"; AppendFloat(out, v.x); out += ",\"y\":"; AppendFloat(out, v.y);
    out += ",\"z\":"; AppendFloat(out, v.z); out += ",\"w\":"; AppendFloat(out, v.w); out += '}';
}

template <typename T>
void AppendStore(std::string& out, const char* member, Prefs<T>& store) {
    store.OnBeforeSerialize();
    out += '"'; out += member; out += "\":{\"keys\":[";
    for (size_t i = 0; i < store.keys.size(); ++i) {
        if (i) out += ',';
        AppendString(out, store.keys[i]);
    }
    out += "],\"values\":[";
    for (size_t i = 0; i < store.values.size(); ++i) {
        if (i) out += ',';
        AppendValue(out, static_cast<const T&>(store.values[i]));
    }
    out += "]}";
}

// --- reading ------------------------------------------------------------------

bool Convert(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool Convert(const Json& j, int32_t& out) {
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(j.get<uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (j.is_number_float()) {  // 5.0 is still the integer 5
        const double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
            d > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(d);
        return true;
    }
    return false;
}
bool Convert(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const float f = j.get<float>();
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}
bool Convert(const Json& j, std::string& out) {
    if (j.is_null()) {  // a string with no value is written as ""
        out.clear();
        return true;
    }
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
template <int N>
bool ConvertVector(const Json& j, glm::vec<N, float, glm::defaultp>& out) {
    if (!j.is_object()) return false;
    static const char* names[] = {"x", "y", "z", "w"};
    glm::vec<N, float, glm::defaultp> v(0.0f);
    for (int i = 0; i < N; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) continue;  // a missing component reads as 0
        if (!Convert(*it, v[i])) return false;
    }
    out = v;
    return true;
}
bool Convert(const Json& j, glm::vec2& out) { return ConvertVector<2>(j, out); }
bool Convert(const Json& j, glm::vec3& out) { return ConvertVector<3>(j, out); }
bool Convert(const Json& j, glm::vec4& out) { return ConvertVector<4>(j, out); }

/// What a file holds, before it is committed to the data object.
struct Parsed {
    bool lossy = false;  // something in the text could not be read and would be lost by a save
    std::optional<bool> enableEncryption, autoSaveOnQuit;
    std::optional<PrefsBool> bools;
    std::optional<PrefsInt> ints;
    std::optional<PrefsFloat> floats;
    std::optional<PrefsVector2> vector2;
    std::optional<PrefsVector3> vector3;
    std::optional<PrefsVector4> vector4;
    std::optional<PrefsString> strings;
};

template <typename Store>
void ReadStore(const Json& root, const char* member, std::optional<Store>& out, const std::string& source, bool& lossy) {
    auto it = root.find(member);
    if (it == root.end()) return;  // absent: the store stays as it was
    const std::string where = source + ": " + member;
    if (!it->is_object()) {
        Log::Warning(Log::Of<LocalPrefs>(), where + " is not an object; that store is left as it was");
        lossy = true;
        return;
    }
    static const Json emptyArray = Json::array();
    auto arrayOf = [&](const char* name) -> const Json& {
        auto a = it->find(name);
        if (a == it->end()) return emptyArray;
        if (!a->is_array()) {
            Log::Warning(Log::Of<LocalPrefs>(), where + "." + name + " is not an array; it is read as empty");
            lossy = true;
            return emptyArray;
        }
        return *a;
    };
    const Json& keys = arrayOf("keys");
    const Json& values = arrayOf("values");
    Store store;
    size_t skipped = 0;
    std::string firstSkipped;
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        typename Store::ValueType typed{};
        if (!keys[i].is_string()) {
            if (!skipped++) firstSkipped = std::string(member) + ".keys[" + std::to_string(i) + "]";
            continue;
        }
        if (!Convert(values[i], typed)) {
            if (!skipped++) firstSkipped = std::string(member) + ".values[" + std::to_string(i) + "]";
            continue;
        }
        store.keys.push_back(keys[i].get<std::string>());
        store.values.push_back(typed);
    }
    if (skipped || keys.size() != values.size()) lossy = true;
    if (skipped)
        Log::Warning(Log::Of<LocalPrefs>(), source + ": " + std::to_string(skipped) + " entr" +
                                              (skipped == 1 ? "y" : "ies") + " of " + member + " could not be read and " +
                                              (skipped == 1 ? "was" : "were") + " skipped (first: " + firstSkipped + ")");
    if (keys.size() != values.size())
        Log::Warning(Log::Of<LocalPrefs>(), where + " has " + std::to_string(keys.size()) + " keys and " +
                           std::to_string(values.size()) + " values; only the pairs are read");
    const DeserializeReport report = store.OnAfterDeserialize();
    if (report.duplicateKeys) {
        lossy = true;
        Log::Warning(Log::Of<LocalPrefs>(), where + " names " + std::to_string(report.duplicateKeys) +
                           " key(s) more than once; the later value wins");
    }
    out = std::move(store);
}

std::optional<Parsed> Parse(const std::string& text, const std::string& source) {
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    Parsed p;
    auto readFlag = [&](const char* name, std::optional<bool>& out) {
        auto it = root.find(name);
        if (it == root.end()) return;
        if (it->is_boolean()) {
            out = it->get<bool>();
        } else {
            Log::Warning(Log::Of<LocalPrefs>(), source + ": " + name + " is not true or false; it is left as it was");
            p.lossy = true;
        }
    };
    readFlag("enableEncryption", p.enableEncryption);
    readFlag("autoSaveOnQuit", p.autoSaveOnQuit);
    ReadStore(root, "bools", p.bools, source, p.lossy);
    ReadStore(root, "ints", p.ints, source, p.lossy);
    ReadStore(root, "floats", p.floats, source, p.lossy);
    ReadStore(root, "vector2", p.vector2, source, p.lossy);
    ReadStore(root, "vector3", p.vector3, source, p.lossy);
    ReadStore(root, "vector4", p.vector4, source, p.lossy);
    ReadStore(root, "strings", p.strings, source, p.lossy);
    return p;
}

void Commit(Parsed&& p, LocalPrefsData& d) {
    if (p.enableEncryption) d.enableEncryption = *p.enableEncryption;
    if (p.autoSaveOnQuit) d.autoSaveOnQuit = *p.autoSaveOnQuit;
    if (p.bools) d.bools = std::move(*p.bools);
    if (p.ints) d.ints = std::move(*p.ints);
    if (p.floats) d.floats = std::move(*p.floats);
    if (p.vector2) d.vector2 = std::move(*p.vector2);
    if (p.vector3) d.vector3 = std::move(*p.vector3);
    if (p.vector4) d.vector4 = std::move(*p.vector4);
    if (p.strings) d.strings = std::move(*p.strings);
}

} // namespace

// --- the facade ---------------------------------------------------------------

LocalPrefsData& LocalPrefs::Data() {
    FileState& s = State();
    if (!s.data) {
        s.data = std::make_unique<LocalPrefsData>();
        // A kill inside an earlier save leaves its temporary file; nothing else ever removes it.
        Engine::RemoveStaleTempFiles(Engine::Files(), Engine::DataFolder());
        Load(defaultFileName, false);
        if (s.data->autoSaveOnQuit) s.quitHook = Engine::Application::AddQuitHook([] { LocalPrefs::SaveOnQuit(); });
        Initialize();
    }
    return *s.data;
}

std::string LocalPrefs::FilesPath() { return Engine::DataFolder() + "/"; }

const std::string& LocalPrefs::CurrentFile() { return State().currentFile; }

std::string LocalPrefs::EncryptionKey() {
    const std::string key = Engine::Settings::Get().GetString(EncryptionKeySetting, kDefaultKey);
    if (key.size() == 32) return key;
    FileState& s = State();
    if (!s.keyWarned) {
        s.keyWarned = true;
        Log::Error(Log::Of<LocalPrefs>(), std::string("the setting ") + EncryptionKeySetting +
                                                   " is not 32 bytes long; the built-in key is used");
    }
    return kDefaultKey;
}

std::string LocalPrefs::Serialize() {
    LocalPrefsData& d = Data();
    std::string out;
    out.reserve(4096);
    out += "{\"enableEncryption\":";
    AppendValue(out, d.enableEncryption);
    out += ",\"autoSaveOnQuit\":";
    AppendValue(out, d.autoSaveOnQuit);
    out += ',';
    AppendStore(out, "bools", d.bools);
    out += ',';
    AppendStore(out, "ints", d.ints);
    out += ',';
    AppendStore(out, "floats", d.floats);
    out += ',';
    AppendStore(out, "vector2", d.vector2);
    out += ',';
    AppendStore(out, "vector3", d.vector3);
    out += ',';
    AppendStore(out, "vector4", d.vector4);
    out += ',';
    AppendStore(out, "strings", d.strings);
    out += '}';
    return out;
}

bool LocalPrefs::IsProfileText(const std::string& jsonText, const std::string& sourceName) {
    const std::string text = StripBom(jsonText);
    std::optional<Parsed> parsed = Parse(text, sourceName);
    if (!parsed) return false;
    return parsed->enableEncryption || parsed->autoSaveOnQuit || parsed->bools || parsed->ints || parsed->floats ||
           parsed->vector2 || parsed->vector3 || parsed->vector4 || parsed->strings;
}

std::optional<std::string> LocalPrefs::ReadProfileText(const std::string& fileName) {
    Engine::IFileSystem& fs = Engine::Files();
    const std::string name = StripMarker(fileName);
    // The same readings as a load, in the same order, but nothing is written or moved.
    const std::string plainPath = PlainPath(name), encPath = EncryptedPath(name);
    auto usable = [](const std::string& text, const std::string& source) -> std::optional<std::string> {
        if (!text.empty() && Parse(StripBom(text), source)) return StripBom(text);
        return std::nullopt;
    };
    if (fs.Exists(plainPath)) {
        if (auto raw = fs.Read(plainPath))
            if (auto t = usable(*raw, plainPath)) return t;
        if (auto t = usable(Decrypt(plainPath), plainPath)) return t;
    }
    if (fs.Exists(encPath)) {
        if (auto t = usable(Decrypt(encPath), encPath)) return t;
        if (auto raw = fs.Read(encPath))
            if (auto t = usable(*raw, encPath)) return t;
    }
    return std::nullopt;
}

namespace {
/// Deserialize, also telling whether anything in the text could not be read.
bool Apply(const std::string& jsonText, const std::string& sourceName, bool& lossy) {
    std::optional<Parsed> parsed = Parse(StripBom(jsonText), sourceName);
    if (!parsed) return false;
    lossy = parsed->lossy;
    Commit(std::move(*parsed), LocalPrefs::Data());
    return true;
}

/// Loads a file's text into the data object; a file read only in part is copied aside first.
bool LoadText(const std::string& jsonText, const std::string& path) {
    bool lossy = false;
    if (!Apply(jsonText, path, lossy)) return false;
    if (lossy) KeepPartlyReadable(path);
    return true;
}
} // namespace

bool LocalPrefs::Deserialize(const std::string& jsonText, const std::string& sourceName) {
    bool lossy = false;
    return Apply(jsonText, sourceName, lossy);
}

bool LocalPrefs::Save(const std::string& fileName) { return Save(fileName, Data().enableEncryption); }

bool LocalPrefs::Save(const std::string& fileName, bool encrypt) {
    FileState& s = State();
    const std::string name = StripMarker(fileName);
    if (name.empty()) {
        Log::Error(Log::Of<LocalPrefs>(), "a save needs a file name; nothing was written");
        return false;
    }
    if (s.batchDepth > 0 || HoldsForEndOfFrame()) {
        NotePending(name, encrypt);
        return true;
    }
    return WriteNow(name, encrypt);
}

bool LocalPrefs::WriteNow(const std::string& name, bool encrypt) {
    FileState& s = State();
    std::string bytes = Serialize();
    if (encrypt) {
        std::optional<std::string> cipher = s.crypto.Encrypt(bytes, EncryptionKey());
        if (!cipher) {
            Log::Error(Log::Of<LocalPrefs>(), "the save could not be enciphered; the previous file is kept");
            return false;
        }
        bytes = std::move(*cipher);
    }
    const std::string target = encrypt ? EncryptedPath(name) : PlainPath(name);
    const std::string other = encrypt ? PlainPath(name) : EncryptedPath(name);
    if (!ReleaseForOverwrite(target)) {
        if (s.reportedStuck.insert(target).second)
            Log::Error(Log::Of<LocalPrefs>(), target + " cannot be replaced safely; the changes stay in memory");
        return false;
    }
    s.reportedStuck.erase(target);
    Engine::IFileSystem& fs = Engine::Files();
    if (!fs.WriteAtomic(target, bytes)) {
        Log::Error(Log::Of<LocalPrefs>(), "could not save " + target +
                                               "; the previous file is kept and the changes stay in memory");
        return false;
    }
    // Only now, with the new file in place, may the other variant go.
    if (fs.Exists(other)) {
        if (!ReleaseForOverwrite(other)) {
            if (s.reportedStuck.insert(other).second)
                Log::Warning(Log::Of<LocalPrefs>(), other + " is kept: it could not be copied aside");
        } else if (fs.Exists(other) && !fs.Delete(other)) {
            Log::Warning(Log::Of<LocalPrefs>(), "could not delete " + other);
        }
    }
    onSaveFinish.Raise();
    return true;
}

void LocalPrefs::Load(const std::string& fileName, bool encrypt) {
    FileState& s = State();
    LocalPrefsData& data = Data();
    Engine::IFileSystem& fs = Engine::Files();
    const std::string name = StripMarker(fileName);
    const std::string plainPath = PlainPath(name);
    const std::string encPath = EncryptedPath(name);
    const bool P = fs.Exists(plainPath);
    const bool E = fs.Exists(encPath);

    bool plainLoaded = false;
    if (P) {
        const bool previousFlag = data.enableEncryption;
        data.enableEncryption = false;
        std::optional<std::string> text = fs.Read(plainPath);
        if (text && LoadText(*text, plainPath)) {
            plainLoaded = true;
            s.currentFile = name;
            if (encrypt) {
                data.enableEncryption = true;
                // The enciphered file is about to be replaced by the plain one's content; which
                // of the two is newer cannot be told, so the enciphered one is kept.
                if (E) {
                    if (auto aside = KeepAside(encPath, "replaced"))
                        Log::Warning(Log::Of<LocalPrefs>(), "both " + plainPath + " and " + encPath +
                                                               " exist; the plain one is used and the other was kept as " + *aside);
                    else
                        s.protectedPaths.insert(encPath);
                }
                Save(name, true);
                s.currentFile = name;
            }
        } else {
            const std::string deciphered = Decrypt(plainPath);
            if (!deciphered.empty() && LoadText(deciphered, plainPath)) {
                plainLoaded = true;
                s.currentFile = name;
                onLoadFinish.Raise();
            } else {
                data.enableEncryption = previousFlag;
                onLoadError.Raise(EncryptedName(name), plainPath);
                Quarantine(plainPath);
            }
        }
    }

    if (E && fs.Exists(encPath)) {
        if (plainLoaded && !encrypt) {
            // The plain file wins; the enciphered one is kept aside rather than deleted,
            // since it may hold the newer progress.
            if (auto aside = KeepAside(encPath, "replaced"))
                Log::Warning(Log::Of<LocalPrefs>(), "both " + plainPath + " and " + encPath +
                                                       " exist; the plain one is used and the other was kept as " + *aside);
            else
                s.protectedPaths.insert(encPath);
            return;
        }
        data.enableEncryption = true;
        const std::string deciphered = Decrypt(encPath);
        if (deciphered.empty() || !LoadText(deciphered, encPath)) {
            std::optional<std::string> text = fs.Read(encPath);
            if (!text || !LoadText(*text, encPath)) {
                onLoadError.Raise(EncryptedName(name), plainPath);
                Quarantine(encPath);
            }
        }
    }

    if (!E) {
        if (P) {
            // Also after a plain file that could not be read, so the quit save has a name.
            s.currentFile = name;
            return;
        }
        ClearAll();
        Save(name, encrypt);
    }
    s.currentFile = name;
}

std::string LocalPrefs::Decrypt(const std::string& filePath) {
    std::optional<std::string> bytes = Engine::Files().Read(filePath);
    if (!bytes) return "";
    return State().crypto.Decrypt(*bytes, EncryptionKey());
}

void LocalPrefs::DeleteFile(const std::string& fileName) {
    const std::string path = FilesPath() + fileName + filesExtension;
    if (Engine::Files().Exists(path)) Engine::Files().Delete(path);
}

void LocalPrefs::Initialize() {
    LocalPrefsData& d = Data();
    d.prefs.clear();
    d.prefs[d.bools.type()] = &d.bools;
    d.prefs[d.ints.type()] = &d.ints;
    d.prefs[d.floats.type()] = &d.floats;
    d.prefs[d.vector2.type()] = &d.vector2;
    d.prefs[d.vector3.type()] = &d.vector3;
    d.prefs[d.vector4.type()] = &d.vector4;
    d.prefs[d.strings.type()] = &d.strings;
}

void LocalPrefs::ClearAll() {
    for (auto& [t, store] : Data().prefs) store->ClearAll();
}

bool LocalPrefs::HasKey(const std::string& key) {
    for (auto& [t, store] : Data().prefs)
        if (store->ContainsKey(key)) return true;
    return false;
}

bool LocalPrefs::RemoveKey(const std::string& key) {
    bool removed = false;
    for (auto& [t, store] : Data().prefs) removed = store->RemoveKey(key) || removed;
    return removed;
}

std::string LocalPrefs::ChangeKey(const std::string& oldKey, const std::string& newKey) {
    for (auto& [t, store] : Data().prefs) store->ChangeKey(oldKey, newKey);
    return newKey;
}

bool LocalPrefs::GetBool(const std::string& key, bool d) { return Data().bools.GetPref(key, d); }
bool LocalPrefs::SetBool(const std::string& key, bool v) { return Data().bools.SetPref(key, v); }
int LocalPrefs::GetInt(const std::string& key, int d) { return Data().ints.GetPref(key, d); }
int LocalPrefs::SetInt(const std::string& key, int v) { return Data().ints.SetPref(key, v); }
float LocalPrefs::GetFloat(const std::string& key, float d) { return Data().floats.GetPref(key, d); }
float LocalPrefs::SetFloat(const std::string& key, float v) { return Data().floats.SetPref(key, v); }
glm::vec2 LocalPrefs::GetVector2(const std::string& key, const glm::vec2& d) { return Data().vector2.GetPref(key, d); }
glm::vec2 LocalPrefs::SetVector2(const std::string& key, const glm::vec2& v) { return Data().vector2.SetPref(key, v); }
glm::vec3 LocalPrefs::GetVector3(const std::string& key, const glm::vec3& d) { return Data().vector3.GetPref(key, d); }
glm::vec3 LocalPrefs::SetVector3(const std::string& key, const glm::vec3& v) { return Data().vector3.SetPref(key, v); }
glm::vec4 LocalPrefs::GetVector4(const std::string& key, const glm::vec4& d) { return Data().vector4.GetPref(key, d); }
glm::vec4 LocalPrefs::SetVector4(const std::string& key, const glm::vec4& v) { return Data().vector4.SetPref(key, v); }
std::string LocalPrefs::GetString(const std::string& key, const std::string& d) { return Data().strings.GetPref(key, d); }
std::string LocalPrefs::SetString(const std::string& key, const std::string& v) { return Data().strings.SetPref(key, v); }

std::optional<std::reference_wrapper<IPrefs>> LocalPrefs::StoreFor(std::type_index t) {
    auto& prefs = Data().prefs;
    auto it = prefs.find(t);
    if (it == prefs.end()) return std::nullopt;
    return std::ref(*it->second);
}

std::string LocalPrefs::ShortTypeName(std::type_index t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string full = status == 0 && demangled ? demangled.get() : t.name();
    // Drop template arguments, then namespaces: "std::vector<int>" -> "vector".
    if (auto lt = full.find('<'); lt != std::string::npos) full.erase(lt);
    if (auto colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
    return full;
}

namespace {
std::string NotSupportedMessage(std::type_index t) {
    return "Type \"" + LocalPrefs::ShortTypeName(t) + "\" is not supported.";
}
} // namespace

// The method stands where the log's forms put the calling class, so the line reads
// "LocalPrefs HasKey<T>: Type ..." and names exactly which accessor was misused.
std::string LocalPrefs::TypeIsNotSupported(const std::string& methodName, std::type_index t) {
    return Log::PrefixedText(LogCaller(methodName), NotSupportedMessage(t));
}

void LocalPrefs::ReportTypeIsNotSupported(const std::string& methodName, std::type_index t) {
    Log::Error(LogCaller(methodName), NotSupportedMessage(t));
}

void LocalPrefs::ReportUnsupportedAccess(const char* access, std::type_index t) {
    Log::Error(Log::Of<LocalPrefs>(), std::string("Trying to ") + access + " not supported type (" + ShortTypeName(t) + ")");
}

bool LocalPrefs::SaveOnQuit() {
    FileState& s = State();
    const std::string file = s.currentFile;
    // A held save of the same file is this one: it is written once, not twice.
    std::erase_if(s.pendingSaves, [&](const auto& p) { return p.first == file; });
    FlushPendingSaves();
    Save(file, Data().enableEncryption);
    return true;
}

LocalPrefs::SaveBatch::SaveBatch() { ++State().batchDepth; }

LocalPrefs::SaveBatch::~SaveBatch() {
    FileState& s = State();
    if (--s.batchDepth > 0) return;
    // Inside a frame the saves wait on for its end, with any made after the batch.
    if (!HoldsForEndOfFrame()) FlushPendingSaves();
}

namespace {
/// Writes the saves held during a frame once, at its end. It runs after every other
/// system, so what they save in their own end-of-frame work is in this write too.
class EndOfFrameSaves final : public Engine::ISystem {
public:
    static constexpr int Order = std::numeric_limits<int>::max();
    const char* SystemName() const override { return "LocalPrefs end-of-frame saves"; }
    void OnEndOfFrame() override { LocalPrefs::FlushPendingSaves(); }
};
EndOfFrameSaves gEndOfFrameSaves;
} // namespace

bool LocalPrefs::HoldsForEndOfFrame() { return Engine::Loop::InFrame() && !Engine::Application::IsQuitting(); }

void LocalPrefs::NotePending(const std::string& name, bool encrypt) {
    FileState& s = State();
    // Registered on first use, as the systems list is the engine's and must not be
    // touched by static initialisation.
    Engine::Systems::Register(&gEndOfFrameSaves, EndOfFrameSaves::Order);
    if (!s.flushHook) s.flushHook = Engine::Application::AddQuitHook([] { LocalPrefs::FlushPendingSaves(); });
    for (auto& p : s.pendingSaves)
        if (p.first == name) {
            p.second = encrypt;
            return;
        }
    s.pendingSaves.emplace_back(name, encrypt);
}

bool LocalPrefs::FlushPendingSaves() {
    FileState& s = State();
    if (s.batchDepth > 0 || s.pendingSaves.empty() || !s.data) return true;
    auto pending = std::move(s.pendingSaves);
    s.pendingSaves.clear();
    bool ok = true;
    for (const auto& [name, encrypt] : pending) ok = WriteNow(name, encrypt) && ok;
    return ok;
}

void LocalPrefs::Unload() {
    FileState& s = State();
    // What was saved but not yet written is written now: the next launch must see it.
    s.batchDepth = 0;
    FlushPendingSaves();
    if (s.quitHook) Engine::Application::RemoveQuitHook(s.quitHook);
    if (s.flushHook) Engine::Application::RemoveQuitHook(s.flushHook);
    s.flushHook = 0;
    s.quitHook = 0;
    s.data.reset();
    s.currentFile.clear();
    s.pendingSaves.clear();
    s.batchDepth = 0;
    s.protectedPaths.clear();
    s.reportedStuck.clear();
    s.keyWarned = false;
}
