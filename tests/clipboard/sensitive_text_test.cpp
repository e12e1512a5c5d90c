// What the sensitive-text rules let through and what they stop, case by case.
#include "clipboard/sensitive_text.h"

#include <gtest/gtest.h>

#include "captures/capture_index.h"

using namespace ordivo;
using Kind = SensitiveText::Kind;

namespace {

struct Case {
    const char* why;
    QString text;
    std::optional<Kind> expected;
};

QString repeated(const char* prefix, int count, char fill = 'a') {
    return QLatin1String(prefix) + QString(count, QLatin1Char(fill));
}

std::vector<Case> cases() {
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl");
    return {
        {"empty", QString(), std::nullopt},
        {"prose", QStringLiteral("Nos vemos el martes a las 10 en la sala 4."), std::nullopt},
        // Private keys.
        {"pem rsa", QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIE"), Kind::privateKey},
        {"pem plain", QStringLiteral("x -----BEGIN PRIVATE KEY----- y"), Kind::privateKey},
        {"pem encrypted", QStringLiteral("-----BEGIN ENCRYPTED PRIVATE KEY-----"),
         Kind::privateKey},
        {"pem public", QStringLiteral("-----BEGIN PUBLIC KEY-----"), std::nullopt},
        {"pem lower case", QStringLiteral("-----BEGIN rsa PRIVATE KEY-----"), std::nullopt},
        // Access keys: each shape, too short, glued, and after a separator.
        {"sk", repeated("sk-", 20), Kind::apiKey},
        {"sk short", repeated("sk-", 19), std::nullopt},
        {"sk glued", QStringLiteral("x") + repeated("sk-", 24), std::nullopt},
        {"sk glued hyphen", QStringLiteral("-") + repeated("sk-", 24), std::nullopt},
        {"sk after equals", QStringLiteral("KEY=") + repeated("sk-", 24), Kind::apiKey},
        {"sk after quote", QStringLiteral("\"") + repeated("sk-", 24), Kind::apiKey},
        {"live", repeated("sk_live_", 16, '7'), Kind::apiKey},
        {"live short", repeated("sk_live_", 15, '7'), std::nullopt},
        {"ghp", repeated("ghp_", 30, 'Z'), Kind::apiKey},
        {"ghp short", repeated("ghp_", 29, 'Z'), std::nullopt},
        {"github pat", repeated("github_pat_", 30, '_'), Kind::apiKey},
        {"github pat short", repeated("github_pat_", 29, 'b'), std::nullopt},
        {"slack", repeated("xoxb-", 10, '1'), Kind::apiKey},
        {"slack short", repeated("xoxp-", 9, '1'), std::nullopt},
        {"aws", QStringLiteral("AKIAABCDEFGHIJ234567"), Kind::apiKey},
        {"aws longer still", QStringLiteral("AKIAABCDEFGHIJ234567XYZ"), Kind::apiKey},
        {"aws short", QStringLiteral("AKIAABCDEFGHIJ23456"), std::nullopt},
        {"aws glued", QStringLiteral("_AKIAABCDEFGHIJ234567"), std::nullopt},
        {"google", repeated("AIza", 30, 'q'), Kind::apiKey},
        {"google short", repeated("AIza", 29, 'q'), std::nullopt},
        {"gitlab", repeated("glpat-", 20, 'x'), Kind::apiKey},
        {"gitlab short", repeated("glpat-", 19, 'x'), std::nullopt},
        {"jwt", QStringLiteral("Authorization: Bearer ") + jwt, Kind::apiKey},
        {"jwt glued", QStringLiteral("a") + jwt, std::nullopt},
        {"github oauth", repeated("gho_", 36, 'K'), Kind::apiKey},
        {"github server", repeated("ghs_", 36, 'x'), Kind::apiKey},
        {"npm", repeated("npm_", 36, 'Q'), Kind::apiKey},
        {"npm setting", QStringLiteral("npm_config_cache=/tmp/npm"), std::nullopt},
        {"bearer hex", QStringLiteral("Authorization: Bearer 3f9a1c0e7b2d4a6f8e1c3b5d7a9f0e2c"),
         Kind::apiKey},
        {"bearer prose", QStringLiteral("The bearer of this letter, Authorization: Bearer realm"),
         std::nullopt},
        {"bearer word", QStringLiteral("Bearer internationalization"), std::nullopt},
        // Passwords.
        {"pwd caps", QStringLiteral("PWD: hunter2"), Kind::password},
        {"secret spaced", QStringLiteral("Secret = x"), Kind::password},
        {"plural", QStringLiteral("passwords=abc"), std::nullopt},
        {"compass", QStringLiteral("compass: 270"), std::nullopt},
        {"nothing after", QStringLiteral("password:"), std::nullopt},
        {"identifier prefix", QStringLiteral("DB_PASSWORD=s3cr3t"), Kind::password},
        {"mysql variable", QStringLiteral("export MYSQL_PWD=hunter2"), Kind::password},
        {"pg variable", QStringLiteral("PGPASSWORD='x' psql -h db"), Kind::password},
        {"identifier suffix", QStringLiteral("PASSWORD_FILE=/run/secrets/db"), std::nullopt},
        {"contraseña", QStringLiteral("Contraseña: Perro-Verde-42"), Kind::password},
        {"contrasena", QStringLiteral("contrasena=abc"), Kind::password},
        {"clave", QStringLiteral("Usuario: ana, clave: 1234"), Kind::password},
        {"palabra clave", QStringLiteral("Palabra clave: productividad"), std::nullopt},
        {"enclave", QStringLiteral("enclave: Andorra"), std::nullopt},
        {"contraseñas", QStringLiteral("Contraseñas: las de siempre"), std::nullopt},
        // Cards: Luhn, separators, length.
        {"card blanks", QStringLiteral("4111 1111 1111 1111"), Kind::card},
        {"card hyphens", QStringLiteral("4111-1111-1111-1111"), Kind::card},
        {"card luhn fails", QStringLiteral("4111 1111 1111 1112"), std::nullopt},
        {"twelve digits", QStringLiteral("411111111111"), std::nullopt},
        {"two blanks", QStringLiteral("4111  1111 1111 1111"), std::nullopt},
        {"card expiry code", QStringLiteral("4242 4242 4242 4242 12/28 123"), Kind::card},
        {"card after number", QStringLiteral("Pedido 77 4242-4242-4242-4242"), Kind::card},
        {"card unbroken then expiry", QStringLiteral("4242424242424242 1228"), Kind::card},
        {"phone numbers", QStringLiteral("Tel. 600 123 456 / 910 555 123"), std::nullopt},
        {"reference", QStringLiteral("Ref. 2026 0417 0093 18 expira 12/28"), std::nullopt},
        // IBAN.
        {"iban", QStringLiteral("GB82 WEST 1234 5698 7654 32"), Kind::iban},
        {"iban unbroken", QStringLiteral("IBAN: ES9121000418450200051332."), Kind::iban},
        {"iban lower case", QStringLiteral("gb82 west 1234 5698 7654 32"), std::nullopt},
        {"iban wrong check", QStringLiteral("GB83 WEST 1234 5698 7654 32"), std::nullopt},
        {"iban two blanks", QStringLiteral("GB82  WEST 1234 5698 7654 32"), std::nullopt},
        // Web addresses.
        {"query token", QStringLiteral("https://example.com/login?Token=abc"), Kind::secretURL},
        {"query sig", QStringLiteral("see http://cdn.example.com/f.png?x=1&SiG=9 now"),
         Kind::secretURL},
        {"path reset", QStringLiteral("https://example.com/account/reset/xyz"), Kind::secretURL},
        {"path verify caps", QStringLiteral("https://example.com/VERIFY"), Kind::secretURL},
        {"path resetting", QStringLiteral("https://example.com/resetting"), std::nullopt},
        {"path verify-email", QStringLiteral("https://example.com/verify-email"), std::nullopt},
        {"scheme caps", QStringLiteral("HTTPS://example.com/?token=1"), std::nullopt},
        {"plain url", QStringLiteral("https://example.com/docs?page=2"), std::nullopt},
        {"user and password", QStringLiteral("git clone https://ana:hunter2@git.example.com/r"),
         Kind::secretURL},
        {"user only", QStringLiteral("https://ana@git.example.com/r"), std::nullopt},
        {"port", QStringLiteral("http://localhost:8080/api"), std::nullopt},
        // The first rule in order wins.
        {"key before token",
         QStringLiteral("-----BEGIN PRIVATE KEY----- ") + repeated("ghp_", 30, 'Z'),
         Kind::privateKey},
        {"password before card", QStringLiteral("pass: x 4111 1111 1111 1111"), Kind::password},
    };
}

}  // namespace

TEST(SensitiveText, EachRuleInItsOrder) {
    for (const Case& c : cases()) {
        const std::optional<Kind> got = SensitiveText::kind(c.text);
        EXPECT_EQ(got, c.expected)
            << c.why << ": got "
            << (got ? SensitiveText::name(*got) : QStringLiteral("nothing")).toStdString();
    }
}

TEST(SensitiveText, LongDigitRunsAreTriedInPieces) {
    // 21 digits: the engine hands out the first 19 as one candidate; the two
    // left over are too few for another.
    const QString run = QStringLiteral("411111111111111111000");
    EXPECT_EQ(SensitiveText::matches(run, QStringLiteral("(?:\\d[ -]?){12,18}\\d")),
              QStringList({QStringLiteral("4111111111111111110")}));
    EXPECT_EQ(SensitiveText::kind(run), Kind::card);
    EXPECT_EQ(SensitiveText::kind(QStringLiteral("123456789012345678901")), std::nullopt);
}

// Recognised text loses its flagged lines; a private key loses it all,
// since the lines of its body match no rule.
TEST(SensitiveText, FlaggedLinesLeaveRecognisedTextAndAKeyTakesItAll) {
    const QString notes = QStringLiteral("Factura marzo\nTarjeta 4111 1111 1111 1111\nTotal 42");
    EXPECT_EQ(SensitiveText::withoutFlaggedLines(notes), QStringLiteral("Factura marzo\nTotal 42"));
    const QString key = QStringLiteral(
        "ssh-keygen\n-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAE\n"
        "QyNTUxOQAAACBmZXR1cm5lZCBib2R5IG9mIGEga2V5\n-----END OPENSSH PRIVATE KEY-----");
    EXPECT_EQ(SensitiveText::withoutFlaggedLines(key), QString());
    EXPECT_EQ(CaptureIndex::clean(key), QString());
    EXPECT_EQ(CaptureIndex::clean(notes), QStringLiteral("Factura marzo\nTotal 42"));
}

TEST(SensitiveText, MatchesAndTheIbanCheck) {
    EXPECT_TRUE(SensitiveText::matches(QStringLiteral("abc"), QStringLiteral("(")).isEmpty());
    EXPECT_TRUE(SensitiveText::iban(QStringLiteral("GB82WEST12345698765432")));
    EXPECT_FALSE(SensitiveText::iban(QStringLiteral("GB82WEST1234569876543!")));
    EXPECT_FALSE(SensitiveText::iban(QStringLiteral("GB82WEST12")));
}
