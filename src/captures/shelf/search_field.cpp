/*
 * Lays out a one-row search box around a QLineEdit that holds the only copy of the query. Typing,
 * setQuery() and the clear button all end in the field's textChanged signal, whose handler shows
 * or hides the clear button and then emits queryChanged, so the button and the listeners follow
 * the same text.
 */
#include "captures/shelf/search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "companions/header_button.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

SearchField::SearchField(const QString& prompt, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    auto* glass = new QLabel(this);
    glass->setPixmap(QPixmap::fromImage(Symbols::image(
        QStringLiteral("magnifyingglass"), 13, Theme::Ink::tertiary(), devicePixelRatioF())));
    row->addWidget(glass, 0, Qt::AlignVCenter);
    field_->setFrame(false);
    field_->setPlaceholderText(prompt);
    field_->setFont(Theme::font(13.5));
    applyFieldInk(field_);
    row->addWidget(field_, 1, Qt::AlignVCenter);
    clear_ = new HeaderButton(
        QStringLiteral("xmark.circle.fill"), QStringLiteral("Borrar la búsqueda"),
        [this] { setQuery(QString()); }, this);
    // The field starts empty and has sent no textChanged yet, so nothing else would hide the
    // button before the first keystroke.
    clear_->hide();
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        Q_EMIT queryChanged(text);
    });
}

QString SearchField::query() const {
    return field_->text();
}

void SearchField::setQuery(const QString& query) {
    // QLineEdit signals only a real change: setting the query it already holds emits no
    // queryChanged.
    field_->setText(query);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{radius}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
