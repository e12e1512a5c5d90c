/*
 * Scans the text from left to right, trying at each position a code span, then a link, then the
 * emphasis marks, and otherwise copying one escaped character. Link labels and marked text go back
 * through the same scan, so marks nest, while code is only escaped. A pre-wrap span around the
 * result keeps spaces and line breaks.
 */
#include "style/inline_markdown.h"

#include <QList>
#include <QRegularExpression>

namespace ordivo::InlineMarkdown {

namespace {

struct Mark {
    QString open;
    QString tag;
};

// One pass over the text: the first mark found at a position wins, and its
// content is rendered again for the marks it may hold.
QString inlineHtml(const QString& text) {
    static const QList<Mark> marks = {{QStringLiteral("**"), QStringLiteral("b")},
                                      {QStringLiteral("__"), QStringLiteral("b")},
                                      {QStringLiteral("~~"), QStringLiteral("s")},
                                      {QStringLiteral("*"), QStringLiteral("i")},
                                      {QStringLiteral("_"), QStringLiteral("i")}};
    // The anchor ties the match to the start of the view passed in, which begins at the current
    // position.
    static const QRegularExpression link(QStringLiteral("^\\[([^\\]]+)\\]\\(([^)\\s]+)\\)"));
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('`')) {
            const qsizetype end = text.indexOf(QLatin1Char('`'), i + 1);
            // An empty pair, or a backtick without a partner (end is -1), fails this test and is
            // written as text.
            if (end > i + 1) {
                out += QStringLiteral("<code>") + text.mid(i + 1, end - i - 1).toHtmlEscaped() +
                       QStringLiteral("</code>");
                i = end + 1;
                continue;
            }
        }
        if (text[i] == QLatin1Char('[')) {
            const QRegularExpressionMatch m = link.match(QStringView(text).mid(i));
            if (m.hasMatch()) {
                out += QStringLiteral("<a href=\"") + m.captured(2).toHtmlEscaped() +
                       QStringLiteral("\">") + inlineHtml(m.captured(1)) + QStringLiteral("</a>");
                i += m.capturedLength();
                continue;
            }
        }
        bool marked = false;
        for (const Mark& mark : marks) {
            if (!QStringView(text).mid(i).startsWith(mark.open)) continue;
            const qsizetype from = i + mark.open.size();
            // In "**a" the mark "**" finds no partner (-1), and "*" finds one directly at from, so
            // both are refused and the asterisks stay as text.
            const qsizetype end = text.indexOf(mark.open, from);
            // Marks hug their text: "* a *" is no emphasis.
            if (end <= from || text[from].isSpace() || text[end - 1].isSpace()) continue;
            out += QLatin1Char('<') + mark.tag + QLatin1Char('>') +
                   inlineHtml(text.mid(from, end - from)) + QStringLiteral("</") + mark.tag +
                   QLatin1Char('>');
            i = end + mark.open.size();
            marked = true;
            break;
        }
        if (marked) continue;
        out += QString(text[i]).toHtmlEscaped();
        ++i;
    }
    return out;
}

}  // namespace

QString html(const QString& text) {
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + inlineHtml(text) +
           QStringLiteral("</span>");
}

}  // namespace ordivo::InlineMarkdown
