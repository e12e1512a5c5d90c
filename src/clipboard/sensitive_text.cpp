#include "clipboard/sensitive_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace ordivo::SensitiveText {

namespace {

// The begin line of a PEM block whose label ends in PRIVATE KEY, for every
// key algorithm and the encrypted form.
const QString keyPattern = QStringLiteral("-----BEGIN [A-Z ]*PRIVATE KEY-----");

// Access-key shapes as their issuers publish them. A token glued to a letter,
// digit, underscore or hyphen before it is part of something else.
const QString tokenPattern = QStringLiteral(
    "(?<![A-Za-z0-9_-])(?:"
    "sk-[A-Za-z0-9_-]{20,}"
    "|sk_live_[A-Za-z0-9]{16,}"
    "|gh[pousr]_[A-Za-z0-9]{30,}"
    "|npm_[A-Za-z0-9]{30,}"
    "|github_pat_[A-Za-z0-9_]{30,}"
    "|xox[bpa]-[A-Za-z0-9-]{10,}"
    "|AKIA[A-Z0-9]{16}"
    "|AIza[A-Za-z0-9_-]{30,}"
    "|glpat-[A-Za-z0-9_-]{20,}"
    "|eyJ[A-Za-z0-9_-]{8,}\\.eyJ[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]+"
    // The credential of an HTTP authorization header, whatever its form.
    "|[Bb]earer[ \\t]+(?=[A-Za-z._~+/-]*\\d)[A-Za-z0-9._~+/-]{16,}"
    ")");

// The word may end an identifier ("DB_PASSWORD", "MYSQL_PWD"); the tools'
// own variable names and the Spanish words count too, but not the Spanish
// "palabra clave" (keyword).
const QString passwordPattern = QStringLiteral(
    "(?i)(?:\\b|(?<=_))(password|passwd|pwd|pass|secret|pgpassword|contrase(?:ñ|n)a"
    "|(?<!palabra\\s)clave)\\s*[:=]\\s*\\S+");
const QString cardPattern = QStringLiteral("(?:\\d[ -]?){12,18}\\d");
const QString ibanPattern = QStringLiteral("\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]){11,30}\\b");
const QString urlPattern = QStringLiteral("https?://\\S+");

const QSet<QString>& secretParams() {
    static const QSet<QString> names = {
        QStringLiteral("token"),   QStringLiteral("code"),     QStringLiteral("otp"),
        QStringLiteral("jwt"),     QStringLiteral("oobcode"),  QStringLiteral("apikey"),
        QStringLiteral("api_key"), QStringLiteral("password"), QStringLiteral("secret"),
        QStringLiteral("key"),     QStringLiteral("sig"),      QStringLiteral("signature"),
    };
    return names;
}

const QSet<QString>& secretPaths() {
    static const QSet<QString> segments = {
        QStringLiteral("reset"),  QStringLiteral("passwordreset"), QStringLiteral("magic"),
        QStringLiteral("verify"), QStringLiteral("unlock"),
    };
    return segments;
}

// Compiled once, on first use; matching through a shared expression is safe
// from any thread.
struct Rules {
    QRegularExpression key{keyPattern};
    QRegularExpression token{tokenPattern};
    QRegularExpression password{passwordPattern};
    QRegularExpression card{cardPattern};
    // Groups of digits joined by single blanks or hyphens.
    QRegularExpression digitGroups{QStringLiteral("(?<!\\d)\\d++(?:[ -]\\d++)*+")};
    QRegularExpression iban{ibanPattern};
    QRegularExpression url{urlPattern};
};

const Rules& rules() {
    static const Rules compiled;
    return compiled;
}

QStringList allMatches(const QRegularExpression& expression, const QString& text) {
    QStringList found;
    if (!expression.isValid()) return found;
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) found.append(it.next().captured(0));
    return found;
}

bool luhnDigits(const QString& digits) {
    if (digits.size() < 13 || digits.size() > 19) return false;
    int sum = 0;
    int position = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, ++position) {
        int d = std::max(0, digits.at(i).digitValue());
        if (position % 2 == 1) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

bool luhn(const QString& candidate) {
    QString digits;
    for (const QChar c : candidate) {
        if (c.isDigit()) digits.append(c);
    }
    return luhnDigits(digits);
}

// A card is often copied with more digits after it ("4242 4242 4242 4242
// 12/28 123"), or after a number before it: every run of whole groups of 13
// to 19 digits in a run of groups is a candidate.
bool cardInGroups(const QString& run) {
    const QStringList groups =
        run.split(QRegularExpression(QStringLiteral("[ -]")), Qt::SkipEmptyParts);
    for (qsizetype first = 0; first < groups.size(); ++first) {
        QString digits;
        for (qsizetype last = first; last < groups.size(); ++last) {
            digits += groups[last];
            if (digits.size() > 19) break;
            if (luhnDigits(digits)) return true;
        }
    }
    return false;
}

bool secretURL(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    // "https://user:password@host"
    if (!url.password().isEmpty()) return true;
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems()) {
        if (secretParams().contains(item.first.toLower())) return true;
    }
    const QStringList pieces =
        url.path(QUrl::FullyDecoded).toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const QString& piece) { return secretPaths().contains(piece); });
}

}  // namespace

QString name(Kind kind) {
    switch (kind) {
        case Kind::privateKey:
            return QStringLiteral("privateKey");
        case Kind::apiKey:
            return QStringLiteral("apiKey");
        case Kind::password:
            return QStringLiteral("password");
        case Kind::card:
            return QStringLiteral("card");
        case Kind::iban:
            return QStringLiteral("iban");
        case Kind::secretURL:
            return QStringLiteral("secretURL");
    }
    return QString();
}

QStringList matches(const QString& text, const QString& pattern) {
    return allMatches(QRegularExpression(pattern), text);
}

bool iban(const QString& candidate) {
    if (candidate.size() < 15 || candidate.size() > 34) return false;
    const QString moved = candidate.mid(4) + candidate.left(4);
    int remainder = 0;
    for (const QChar c : moved) {
        int value;
        if (c.digitValue() >= 0) {
            value = c.digitValue();
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            value = c.unicode() - 55;
        } else {
            return false;
        }
        for (const QChar digit : QString::number(value)) {
            remainder = (remainder * 10 + digit.digitValue()) % 97;
        }
    }
    return remainder == 1;
}

std::optional<Kind> kind(const QString& text) {
    const Rules& r = rules();
    if (r.key.match(text).hasMatch()) return Kind::privateKey;
    if (r.token.match(text).hasMatch()) return Kind::apiKey;
    if (r.password.match(text).hasMatch()) return Kind::password;
    for (const QString& candidate : allMatches(r.card, text)) {
        if (luhn(candidate)) return Kind::card;
    }
    for (const QString& run : allMatches(r.digitGroups, text)) {
        if (cardInGroups(run)) return Kind::card;
    }
    for (const QString& candidate : allMatches(r.iban, text)) {
        if (iban(QString(candidate).remove(QLatin1Char(' ')))) return Kind::iban;
    }
    for (const QString& address : allMatches(r.url, text)) {
        if (secretURL(address)) return Kind::secretURL;
    }
    return std::nullopt;
}

QString withoutFlaggedLines(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const std::optional<Kind> flagged = kind(line);
        // The lines of a key's body carry no mark of their own.
        if (flagged == Kind::privateKey) return QString();
        if (!flagged) kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

}  // namespace ordivo::SensitiveText
