// What the sensitive-text rules let through and what they stop, case by case.
#include "clipboard/sensitive_text.h"

#include <gtest/gtest.h>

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
        // Passwords.
        {"pwd caps", QStringLiteral("PWD: hunter2"), Kind::password},
        {"secret spaced", QStringLiteral("Secret = x"), Kind::password},
        {"plural", QStringLiteral("passwords=abc"), std::nullopt},
        {"compass", QStringLiteral("compass: 270"), std::nullopt},
        {"nothing after", QStringLiteral("password:"), std::nullopt},
        // Cards: Luhn, separators, length.
        {"card blanks", QStringLiteral("4111 1111 1111 1111"), Kind::card},
        {"card hyphens", QStringLiteral("4111-1111-1111-1111"), Kind::card},
        {"card luhn fails", QStringLiteral("4111 1111 1111 1112"), std::nullopt},
        {"twelve digits", QStringLiteral("411111111111"), std::nullopt},
        {"two blanks", QStringLiteral("4111  1111 1111 1111"), std::nullopt},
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

TEST(SensitiveText, MatchesAndTheIbanCheck) {
    EXPECT_TRUE(SensitiveText::matches(QStringLiteral("abc"), QStringLiteral("(")).isEmpty());
    EXPECT_TRUE(SensitiveText::iban(QStringLiteral("GB82WEST12345698765432")));
    EXPECT_FALSE(SensitiveText::iban(QStringLiteral("GB82WEST1234569876543!")));
    EXPECT_FALSE(SensitiveText::iban(QStringLiteral("GB82WEST12")));
}
