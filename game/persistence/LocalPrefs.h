#pragma once
// The preference file: one in-memory data object with seven typed stores,
// written as compact JSON, plain ("PlayerData.xg") or enciphered
// ("PlayerData䕡.xg", raw AES-256-CBC). Existing installations carry these
// files, so names, member order, value forms and cipher must not change.
//
// Saving never loses progress: the file is built in memory, written to a
// temporary file, synced and renamed over the old one, and only then is the
// other variant deleted. A failed save keeps the old file and the memory.
// A file that can be read in no way is moved aside (a name with the time in
// it) before anything could overwrite it; one read only in part is copied
// aside. Temporary files of saves that a kill interrupted are removed at load.
//
// Saves made during a frame are held and written once at the frame's end
// (a button press can change five values, each of which "saves"): one durable
// write per frame however many were asked for, and one more on quit.
//
// Everything runs on the main thread; there is no locking.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "game/persistence/Prefs.h"
#include "game/persistence/Rijndael.h"

/// A static multicast callback with registration ids.
template <typename... Args>
class PrefsEvent {
public:
    using Handler = std::function<void(Args...)>;
    int Add(Handler h) {
        handlers_.emplace_back(next_, std::move(h));
        return next_++;
    }
    void Remove(int id) { std::erase_if(handlers_, [id](const auto& p) { return p.first == id; }); }
    void Clear() { handlers_.clear(); }
    void Raise(Args... args) const {
        auto copy = handlers_;  // a handler may unregister itself
        for (auto& [id, h] : copy)
            if (h) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

/// The data object behind LocalPrefs. Field order is the file's member order.
struct LocalPrefsData {
    bool enableEncryption = true;
    bool autoSaveOnQuit = true;
    std::map<std::type_index, Pellworth::LocalPreferences::IPrefs*> prefs;  // not written; filled by Initialize
    Pellworth::LocalPreferences::PrefsBool bools;
    Pellworth::LocalPreferences::PrefsInt ints;
    Pellworth::LocalPreferences::PrefsFloat floats;
    Pellworth::LocalPreferences::PrefsVector2 vector2;
    Pellworth::LocalPreferences::PrefsVector3 vector3;
    Pellworth::LocalPreferences::PrefsVector4 vector4;
    Pellworth::LocalPreferences::PrefsString strings;

    LocalPrefsData() = default;
    LocalPrefsData(const LocalPrefsData&) = delete;  // `prefs` points into this object
    LocalPrefsData& operator=(const LocalPrefsData&) = delete;
};

class LocalPrefs {
public:
    static constexpr const char* defaultFileName = "PlayerData";
    static constexpr const char* filesExtension = ".xg";
    /// U+4561, which marks the enciphered file's name (UTF-8 bytes E4 95 A1).
    static constexpr const char* ENCRYPTION_SYMBOL = "\xE4\x95\xA1";
    /// Settings that hold the cipher's key and IV. Their defaults are the values every
    /// existing save was made with, so they open unchanged; the values are never logged.
    static constexpr const char* EncryptionKeySetting = "LocalPrefs.EncryptionKey";
    static constexpr const char* EncryptionIVSetting = "LocalPrefs.EncryptionIV";

    /// The data object, created and loaded ("PlayerData", plain first) on first access.
    static LocalPrefsData& Data();
    /// The data folder followed by "/".
    static std::string FilesPath();
    /// Name of the file the last Load handled ("" before any).
    static const std::string& CurrentFile();
    /// The key used to encipher (the setting, or the built-in default when it is unset or not 32 bytes).
    static std::string EncryptionKey();

    /// Saves; false (logged, no onSaveFinish) when nothing was written. Inside a SaveBatch
    /// the save is only noted and done once when the outermost batch ends; inside a frame
    /// of the loop it is noted and done once at the end of the frame (true: it is held).
    static bool Save(const std::string& fileName, bool encrypt);
    static bool Save(const std::string& fileName);
    static void Load(const std::string& fileName, bool encrypt);
    /// Reads the whole file and deciphers it; "" on any failure.
    static std::string Decrypt(const std::string& filePath);
    /// Deletes only the plain variant.
    static void DeleteFile(const std::string& fileName);

    static void Initialize();
    static void ClearAll();
    static bool HasKey(const std::string& key);
    static bool RemoveKey(const std::string& key);
    static std::string ChangeKey(const std::string& oldKey, const std::string& newKey);

    static bool GetBool(const std::string& key, bool defaultValue);
    static bool SetBool(const std::string& key, bool value);
    static int GetInt(const std::string& key, int defaultValue);
    static int SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue);
    static float SetFloat(const std::string& key, float value);
    static glm::vec2 GetVector2(const std::string& key, const glm::vec2& defaultValue);
    static glm::vec2 SetVector2(const std::string& key, const glm::vec2& value);
    static glm::vec3 GetVector3(const std::string& key, const glm::vec3& defaultValue);
    static glm::vec3 SetVector3(const std::string& key, const glm::vec3& value);
    static glm::vec4 GetVector4(const std::string& key, const glm::vec4& defaultValue);
    static glm::vec4 SetVector4(const std::string& key, const glm::vec4& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static std::string SetString(const std::string& key, const std::string& value);

    // Generic accessors by value type; a type with no store logs and returns the neutral result.
    template <typename T> static T Get(const std::string& key, const T& defaultValue);
    template <typename T> static T Set(const std::string& key, const T& value);
    template <typename T> static bool HasKey(const std::string& key);
    template <typename T> static bool RemoveKey(const std::string& key);
    template <typename T> static bool RemoveKeyByValue(const T& value);
    template <typename T> static bool RemoveKeysByValue(const T& value);
    template <typename T> static std::string ChangeKey(const std::string& oldKey, const std::string& newKey);
    template <typename T> static std::optional<std::string> ChangeKeyByValue(const T& value, const std::string& newKey);
    template <typename T> static void ClearAll();
    template <typename T> static size_t KeysCount();
    template <typename T> static std::optional<std::vector<std::string>> AllKeys();
    template <typename T> static std::optional<std::vector<T>> AllValues();

    /// methodName + ": Type \"" + short name + "\" is not supported."
    static std::string TypeIsNotSupported(const std::string& methodName, std::type_index t);
    /// The short name of a type as the messages give it ("double", "vec2").
    static std::string ShortTypeName(std::type_index t);

    /// Raised with the enciphered file's name and the plain variant's full path when a file exists but cannot be read.
    static PrefsEvent<const std::string&, const std::string&> onLoadError;
    /// Raised when a plain-named file had to be deciphered to be read.
    static PrefsEvent<> onLoadFinish;
    /// Raised after every save that was written.
    static PrefsEvent<> onSaveFinish;

    /// The quit-request save: saves to the current file and returns true, so quitting proceeds.
    /// The first access of Data registers it with the application's quit hooks when
    /// autoSaveOnQuit is set; a profile that was never touched is not created on the way out.
    static bool SaveOnQuit();

    /// The compact JSON text of the data object, exactly as a save writes it before enciphering.
    static std::string Serialize();
    /// Replaces the data object's fields with those present in the JSON text, if it is a
    /// readable profile; sourceName names it in warnings. Returns whether it was applied.
    static bool Deserialize(const std::string& jsonText, const std::string& sourceName);

    /// Whether the text reads as a profile (a JSON object with at least one of the file's
    /// members); nothing is changed. Problems with single entries are warned about.
    static bool IsProfileText(const std::string& jsonText, const std::string& sourceName);
    /// The JSON text of the saved profile `fileName` as a load would pick it (the plain
    /// variant first, then the enciphered one, each also read the other way), or nothing when neither reads as a profile.
    /// Touches no file and not the data object.
    static std::optional<std::string> ReadProfileText(const std::string& fileName);

    /// Holds saves while it lives: each Save is noted and the last one per file is written
    /// once when the outermost batch ends (or at the end of the frame, inside one). For
    /// bursts outside the loop that can be redone (the cached remote settings written at
    /// start-up), not for the player's own actions.
    class SaveBatch {
    public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
    };

    /// Writes the saves held for the end of the frame (or a batch's end) now. The frame's
    /// end, the quit and Unload call it; false when one of the writes failed.
    static bool FlushPendingSaves();

    /// Writes what is held, then drops the data object, its quit hook and the file state,
    /// as a fresh launch sees them (tests, tools).
    static void Unload();

private:
    static bool HoldsForEndOfFrame();
    static void NotePending(const std::string& name, bool encrypt);
    /// The save itself: serialise, encipher, write atomically, then delete the other variant.
    static bool WriteNow(const std::string& name, bool encrypt);
    static std::optional<std::reference_wrapper<Pellworth::LocalPreferences::IPrefs>> StoreFor(std::type_index t);
    template <typename T> static Pellworth::LocalPreferences::Prefs<T>* TypedStore();
    /// Log the misuse of a generic accessor with a type no store serves.
    static void ReportUnsupportedAccess(const char* access, std::type_index t);
    static void ReportTypeIsNotSupported(const std::string& methodName, std::type_index t);
};

// --- generic accessors --------------------------------------------------------

template <typename T>
Pellworth::LocalPreferences::Prefs<T>* LocalPrefs::TypedStore() {
    auto store = StoreFor(typeid(T));
    if (!store) return nullptr;
    return static_cast<Pellworth::LocalPreferences::Prefs<T>*>(&store->get());
}

template <typename T>
T LocalPrefs::Get(const std::string& key, const T& defaultValue) {
    if (auto* s = TypedStore<T>()) return s->GetPref(key, defaultValue);
    ReportUnsupportedAccess("Get", typeid(T));
    return T{};
}

template <typename T>
T LocalPrefs::Set(const std::string& key, const T& value) {
    if (auto* s = TypedStore<T>()) return s->SetPref(key, value);
    ReportUnsupportedAccess("Set", typeid(T));
    return T{};
}

template <typename T>
bool LocalPrefs::HasKey(const std::string& key) {
    if (auto* s = TypedStore<T>()) return s->ContainsKey(key);
    ReportTypeIsNotSupported("LocalPrefs HasKey<T>", typeid(T));
    return false;
}

template <typename T>
bool LocalPrefs::RemoveKey(const std::string& key) {
    if (auto* s = TypedStore<T>()) return s->RemoveKey(key);
    ReportTypeIsNotSupported("LocalPrefs RemoveKey<T>", typeid(T));
    return false;
}

template <typename T>
bool LocalPrefs::RemoveKeyByValue(const T& value) {
    if (auto* s = TypedStore<T>()) {
        auto key = s->KeyByValue(value);
        if (!key) return false;
        s->RemoveKey(*key);
        return true;
    }
    ReportTypeIsNotSupported("LocalPrefs RemoveKeyByValue", typeid(T));
    return false;
}

template <typename T>
bool LocalPrefs::RemoveKeysByValue(const T& value) {
    if (auto* s = TypedStore<T>()) {
        auto keys = s->KeysByValue(value);
        s->RemoveKeys(keys);
        return !keys.empty();
    }
    ReportTypeIsNotSupported("LocalPrefs RemoveKeysByValue", typeid(T));
    return false;
}

template <typename T>
std::string LocalPrefs::ChangeKey(const std::string& oldKey, const std::string& newKey) {
    if (auto* s = TypedStore<T>()) return s->ChangeKey(oldKey, newKey);
    ReportTypeIsNotSupported("LocalPrefs ChangeKey", typeid(T));
    return oldKey;
}

template <typename T>
std::optional<std::string> LocalPrefs::ChangeKeyByValue(const T& value, const std::string& newKey) {
    if (auto* s = TypedStore<T>()) {
        auto key = s->KeyByValue(value);
        if (!key) return std::nullopt;
        return s->ChangeKey(*key, newKey);
    }
    ReportTypeIsNotSupported("LocalPrefs ChangeKey<T>", typeid(T));
    return std::nullopt;
}

template <typename T>
void LocalPrefs::ClearAll() {
    if (auto* s = TypedStore<T>()) return s->ClearAll();
    ReportTypeIsNotSupported("LocalPrefs ClearAll", typeid(T));
}

template <typename T>
size_t LocalPrefs::KeysCount() {
    if (auto* s = TypedStore<T>()) return s->Count();
    ReportTypeIsNotSupported("LocalPrefs KeysCount", typeid(T));
    return 0;
}

template <typename T>
std::optional<std::vector<std::string>> LocalPrefs::AllKeys() {
    if (auto* s = TypedStore<T>()) return s->AllKeys(typeid(T));
    ReportTypeIsNotSupported("LocalPrefs GetAllKeys", typeid(T));
    return std::nullopt;
}

template <typename T>
std::optional<std::vector<T>> LocalPrefs::AllValues() {
    if (auto* s = TypedStore<T>()) {
        std::vector<T> out;
        for (const auto& e : s->Entries()) out.push_back(e.second);
        return out;
    }
    ReportTypeIsNotSupported("LocalPrefs GetAllKeys", typeid(T));
    return std::nullopt;
}
