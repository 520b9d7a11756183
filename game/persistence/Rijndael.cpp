/*
 * Enciphers and deciphers text with AES-256 in CBC mode through OpenSSL. The two static methods do
 * the work and throw on bad arguments or cipher errors. Encrypt and Decrypt wrap them with the IV
 * from InitVector, log the exception and report failure by value: an empty optional from Encrypt,
 * an empty string from Decrypt. Both directions need the same key and IV to give the text back.
 */
#include "game/persistence/Rijndael.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "core/util/Log.h"
#include "engine/platform/Settings.h"

using Tolvar::Core::Log;

namespace {

// Existing saves were made with this IV; a setting may replace it, but the default must stay.
constexpr const char* kDefaultIV = "7305196428318057";
constexpr const char* kIVSetting = "LocalPrefs.EncryptionIV";

// Lets unique_ptr release the OpenSSL context on each way out, including the throws.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

void RequireArgument(const std::string& value, const char* name) {
    if (value.empty())
        throw std::invalid_argument(std::string("Value cannot be null or empty. (Parameter '") + name + "')");
}

// Sizes are in bytes, not characters. OpenSSL reads 32 key bytes and 16 IV bytes through bare
// pointers, so a shorter string would be read past its end.
void RequireSizes(const std::string& key, const std::string& iv) {
    if (key.size() != 32)
        throw std::invalid_argument("Specified key is not a valid size for this algorithm. (Parameter 'Key')");
    if (iv.size() != 16)
        throw std::invalid_argument("Specified initialization vector (IV) does not match the block size for this algorithm. (Parameter 'IV')");
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

} // namespace

std::string Rijndael::InitVector() {
    const std::string iv = Engine::Settings::Get().GetString(kIVSetting, kDefaultIV);
    if (iv.size() == 16) return iv;
    // Never print the value: it is part of the save's protection.
    static std::atomic<bool> warned{false};
    // exchange returns the previous value, so one caller alone logs this, even when several
    // threads arrive together.
    if (!warned.exchange(true))
        Log::Error(Log::Of<Rijndael>(), std::string("the setting ") + kIVSetting + " is not 16 bytes long; the built-in IV is used");
    return kDefaultIV;
}

std::string Rijndael::EncryptStringToBytes(const std::string& plainText, const std::string& Key, const std::string& IV) {
    RequireArgument(plainText, "plainText");
    RequireArgument(Key, "Key");
    RequireArgument(IV, "IV");
    RequireSizes(Key, IV);
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Bytes(Key), Bytes(IV)) != 1)
        throw std::runtime_error("the cipher could not be set up");
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough. A text of 20 bytes gets a 36-byte
    // buffer: the update writes 16, the final step another 16, and the resize cuts it to 32.
    std::string out(plainText.size() + 16, '\0');
    int len = 0, tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), dst, &len, Bytes(plainText), static_cast<int>(plainText.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), dst + len, &tail) != 1)
        throw std::runtime_error("the text could not be enciphered");
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

std::string Rijndael::DecryptStringFromBytes(const std::string& cipherText, const std::string& Key, const std::string& IV) {
    RequireArgument(cipherText, "cipherText");
    RequireArgument(Key, "Key");
    RequireArgument(IV, "IV");
    RequireSizes(Key, IV);
    // CBC output with padding is made of whole 16-byte blocks, so a length such as 20 means the
    // data was cut or altered.
    if (cipherText.size() % 16 != 0)
        throw std::runtime_error("The input data is not a complete block.");
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Bytes(Key), Bytes(IV)) != 1)
        throw std::runtime_error("the cipher could not be set up");
    std::string out(cipherText.size() + 16, '\0');
    int len = 0, tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptUpdate(ctx.get(), dst, &len, Bytes(cipherText), static_cast<int>(cipherText.size())) != 1)
        throw std::runtime_error("the data could not be deciphered");
    // The last block is held back until here, where its padding is checked and removed. A wrong
    // key usually shows up at this point.
    if (EVP_DecryptFinal_ex(ctx.get(), dst + len, &tail) != 1)
        throw std::runtime_error("Padding is invalid and cannot be removed.");
    out.resize(static_cast<size_t>(len + tail));
    // A leading UTF-8 byte order mark is not part of the text and is removed.
    if (out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    return out;
}

// Empty text is refused by RequireArgument, so it too ends in the empty optional.
std::optional<std::string> Rijndael::Encrypt(const std::string& text, const std::string& key) const {
    try {
        return EncryptStringToBytes(text, key, InitVector());
    } catch (const std::exception& e) {
        Log::Error(this, std::string("Error: ") + e.what());
        return std::nullopt;
    }
}

std::string Rijndael::Decrypt(const std::string& soup, const std::string& key) const {
    try {
        return DecryptStringFromBytes(soup, key, InitVector());
    } catch (const std::exception& e) {
        Log::Error(this, std::string("Error: ") + e.what());
        return "";
    }
}
