#pragma once

#include <QString>

// Inline Markdown for short answers shown in labels: emphasis, strong
// emphasis, strikethrough, code and links become rich text; everything else,
// line breaks and block marks included, stays as written.
namespace ordivo::InlineMarkdown {

// Rich text (HTML) for a label; a mark without its closing partner is kept
// as plain text.
QString html(const QString& text);

}  // namespace ordivo::InlineMarkdown
