/*
 * Lists the gestures as a fixed table and turns each entry into a line of the card, with the
 * description on the left and its key caps on the right. The constructor walks the table once, so
 * the order of the entries is the order on screen. Nothing here binds a key: the table is text for
 * display, and a changed shortcut has to be changed here as well.
 */
#include "settings/shortcuts_card.h"

#include <QHBoxLayout>
#include <QLabel>

#include "settings/settings_cards.h"
#include "style/key_caps.h"
#include "style/theme.h"

namespace ordivo {

const QList<ShortcutsCard::Row>& ShortcutsCard::rows() {
    const QString ctrl = QStringLiteral("⌃");
    const QString alt = QStringLiteral("⌥");
    // Built at the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const QList<Row> table = {
        {QStringLiteral("Llevar una ventana a otra casilla sin modo editar"),
         {QStringLiteral("⇧"), QStringLiteral("arrastrar")}},
        {QStringLiteral("Soltar la ventana y devolverle su tamaño de antes"),
         {ctrl, alt, QStringLiteral("F")}},
        {QStringLiteral("Paleta: buscar ventanas y apps, abrir terminal, notas, tareas o capturas"),
         {ctrl, alt, QStringLiteral("K")}},
        {QStringLiteral("Cajón de ventanas"), {ctrl, alt, QStringLiteral("W")}},
        {QStringLiteral("Portapapeles: lo último que copiaste, en abanico"),
         {ctrl, alt, QStringLiteral("V")}},
        {QStringLiteral("Guardar en Lumbra: suelta o pega archivos, enlaces o texto"),
         {ctrl, alt, QStringLiteral("B")}},
        {QStringLiteral("Foco con Rambel: planear un bloque de trabajo o ver el que corre"),
         {ctrl, alt, QStringLiteral("L")}},
        {QStringLiteral("Cambiar de ventana (sostén Alt; con Shift, hacia atrás)"),
         {alt, QStringLiteral("Tab")}},
        {QStringLiteral("Cancelar el cambio de ventana y quedarse en la de antes"),
         {alt, QStringLiteral("Esc")}},
        {QStringLiteral("Entrar y salir del modo editar"), {ctrl, alt, QStringLiteral("G")}},
        {QStringLiteral("Cambiar al espacio 1, 2, 3…"), {ctrl, alt, QStringLiteral("1…9")}},
        {QStringLiteral("Cinta: ventana anterior o siguiente"), {ctrl, alt, QStringLiteral("← →")}},
        {QStringLiteral("Llevar la ventana a la casilla vecina (en la cinta, cambia su lugar)"),
         {ctrl, alt, QStringLiteral("⇧"), QStringLiteral("flecha")}},
        {QStringLiteral("Intercambiar con la casilla vecina"),
         {ctrl, alt, QStringLiteral("⌘"), QStringLiteral("flecha")}},
        {QStringLiteral("Cinta: cambiar el ancho"), {ctrl, alt, QStringLiteral("R")}},
        {QStringLiteral("Cinta: recorrer con dos dedos"), {ctrl, alt, QStringLiteral("scroll")}},
        {QStringLiteral("Terminar de editar"), {QStringLiteral("↩")}},
    };
    return table;
}

ShortcutsCard::ShortcutsCard(QWidget* parent)
    : Card(QStringLiteral("Atajos"), std::nullopt, parent) {
    for (const Row& r : rows()) addRow(row(r));
}

QWidget* ShortcutsCard::row(const Row& r) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // The label and the caps start without a parent; adding them to the layout installed on the
    // holder makes the holder their owner.
    auto* description = new QLabel(r.description);
    // Plain text keeps QLabel from guessing at markup, so a description appears as written.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setFont(Theme::font(13, QFont::Medium));
    // QLabel draws its text in the WindowText role. Changing a copy of its palette leaves the
    // other roles as they were.
    QPalette palette = description->palette();
    palette.setColor(QPalette::WindowText, Theme::Ink::primary());
    description->setPalette(palette);
    // The stretch of 1 against 0 gives the description the spare width to wrap in, while the caps
    // keep to their own size.
    line->addWidget(description, 1);
    line->addWidget(new KeyCaps(r.keys), 0, Qt::AlignVCenter);
    return holder;
}

// The state is not used, but the parameter has to stay: the settings view calls every card maker
// through one function type.
QWidget* makeShortcutsCard(AppState&, QWidget* parent) {
    return new ShortcutsCard(parent);
}

}  // namespace ordivo
