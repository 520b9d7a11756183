#pragma once
// AES (Rijndael with a 128-bit block) in CBC mode with PKCS#7 padding, over
// OpenSSL's EVP interface. The enciphered save is the raw ciphertext: no
// header, no stored IV, no length; the IV is fixed for every save.
#include <optional>
#include <string>

class Rijndael {
public:
    /// The IV used by Encrypt and Decrypt: 16 bytes (the setting "LocalPrefs.EncryptionIV").
    static std::string InitVector();

    /// Enciphers the UTF-8 text with a 32-byte key; the ciphertext bytes, or nothing
    /// on failure (logged as "Rijndael: Error: " + the failure's message).
    std::optional<std::string> Encrypt(const std::string& text, const std::string& key) const;
    /// Deciphers; the text (a leading byte-order mark dropped), or "" on failure (logged the same way).
    std::string Decrypt(const std::string& soup, const std::string& key) const;

    /// The work itself. Each throws std::invalid_argument naming an argument that is empty
    /// ("plainText", "cipherText", "Key", "IV"), and std::runtime_error when the cipher fails.
    static std::string EncryptStringToBytes(const std::string& plainText, const std::string& Key, const std::string& IV);
    static std::string DecryptStringFromBytes(const std::string& cipherText, const std::string& Key, const std::string& IV);
};
