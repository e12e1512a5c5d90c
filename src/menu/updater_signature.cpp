/*
 * Checks a detached signature with OpenSSL: the base64 text becomes a DER key, the key's type
 * picks the digest, and one call verifies the data. Every failure on the way gives false, the same
 * answer as a wrong signature.
 */
#include "menu/updater_signature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace ordivo::UpdateSignature {

bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKeyBase64) {
    // Strict decoding: a stray character yields an empty array instead of being skipped.
    const QByteArray der = QByteArray::fromBase64(publicKeyBase64.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (der.isEmpty() || signature.isEmpty()) return false;
    // d2i_PUBKEY advances the pointer it is given, hence a separate cursor.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &cursor, long(der.size())), EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context) return false;
    const int type = EVP_PKEY_get_base_id(key.get());
    const EVP_MD* digest =
        (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    if (EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1) return false;
    // Only 1 means valid; 0 and negative errors must both be refused.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size())) == 1;
}

}  // namespace ordivo::UpdateSignature
