#pragma once

#include <QByteArray>
#include <QString>

namespace ordivo::UpdateSignature {

// Whether `signature` is a valid detached signature of `data` by the public
// key given as base64 of its DER form. Ed25519 and Ed448 keys sign the data
// itself; other key types (RSA, EC) a SHA-256 digest of it. A key that does
// not decode verifies nothing.
bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKeyBase64);

}  // namespace ordivo::UpdateSignature
