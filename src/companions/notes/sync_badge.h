#pragma once

#include <QFont>
#include <QString>
#include <functional>

#include "style/hover_button.h"

namespace ordivo {

// A symbol followed by one line of text, both in one colour; it runs an
// action when clicked if it has one.
class SymbolText : public HoverButton {
    Q_OBJECT
  public:
    struct Style {
        qreal points = 12;
        QFont::Weight weight = QFont::Normal;
        std::function<QColor()> color;
        qreal spacing = 4;
    };
    SymbolText(const QString& symbol, const QString& text, Style style,
               std::function<void()> action = {}, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    QString text() const { return text_; }
    void setLabel(const QString& symbol, const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    QString text_;
    Style style_;
};

// The line at the foot of the notes and tasks lists that says where they are
// kept: in the cloud drive folder (which a sync client keeps the same on
// every machine), or only on this computer; while a change could not be
// written, it says so instead, in the warning colour.
class SyncBadge : public SymbolText {
    Q_OBJECT
  public:
    static QString unsavedText() { return QStringLiteral("No se pudo guardar"); }

    explicit SyncBadge(const QString& root, QWidget* parent = nullptr);

    // The symbol and the words for a root.
    static std::pair<QString, QString> label(const QString& root);

    bool unsaved() const { return unsaved_; }
    void setUnsaved(bool unsaved);

  private:
    QString root_;
    bool unsaved_ = false;
};

}  // namespace ordivo
