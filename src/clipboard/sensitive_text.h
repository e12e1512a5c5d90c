#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ordivo {

// Decides whether a text holds something that must never be stored where it
// would be shown, searched or reused: a private key, an access token, a
// password assignment, a payment card number, an IBAN or a web address that
// carries a secret. Pure; safe from any thread.
namespace SensitiveText {

// The names are what the clipboard history logs when it refuses a copy.
enum class Kind { privateKey, apiKey, password, card, iban, secretURL };

QString name(Kind kind);

// The first rule that fires, in the order of `Kind`; nothing when none does.
std::optional<Kind> kind(const QString& text);

// The text without the lines that `kind` flags, the others joined by line
// feeds as they were; nothing at all when a line begins a private key, whose
// body lines no rule could tell from other text.
QString withoutFlaggedLines(const QString& text);

// Every match of `pattern` in `text`, in order; none when the pattern does
// not compile.
QStringList matches(const QString& text, const QString& pattern);

// The ISO 13616 mod-97 check of a candidate without blanks.
bool iban(const QString& candidate);

}  // namespace SensitiveText

}  // namespace ordivo
