/*
 * Builds the question bubble's card for the gallery from canned Spanish turns. A state name goes
 * to the factory, which fills a fresh model with the context, turns and busy flag of that state
 * and only then puts a view on it. The view becomes the model's parent, so the returned widget is
 * the one thing its taker has to delete. Listing the views builds nothing; each call of the
 * factory makes its own model and view.
 */
#include "bubble_views.h"

#include <QLineEdit>
#include <QUuid>
#include <memory>

#include "agents/ask_bubble.h"
#include "agents/ask_view.h"

namespace ordivo::gallery {

namespace {

Pointed sample() {
    Pointed p;
    p.app = QStringLiteral("Hoja de cálculo");
    p.windowTitle = QStringLiteral("Presupuesto 2027.ods");
    p.element = {{QStringLiteral("Role"), QStringLiteral("celda")},
                 {QStringLiteral("Value"), QStringLiteral("=BUSCARV(A2;Tarifas!A:C;3;FALSO)")}};
    return p;
}

AskModel::Turn turn(const QString& question, const QString& answer, bool failed = false) {
    return {QUuid::createUuid(), question, answer, failed};
}

// "suggestions" and "typing" match no branch on the turns, so their model has a context and an
// empty conversation. The two differ only by the draft put into the input at the end.
QWidget* bubble(const QString& state) {
    auto* model = new AskModel;
    model->setContext(sample());
    const QString question = QStringLiteral("¿Qué es esto?");
    if (state == QLatin1String("thinking")) {
        // An answer still awaited is a turn with an empty answer in a busy model.
        model->setTurns({turn(question, QString())});
        model->setBusy(true);
    } else if (state == QLatin1String("streaming")) {
        // The text breaks off inside a word while the model stays busy, as an answer caught
        // halfway does.
        model->setTurns(
            {turn(question, QStringLiteral("Es una **búsqueda vertical**: toma el valor de "
                                           "`A2`, lo busca en la primera columna de la hoja "
                                           "*Tarifas* y devuelve la tercera columna.\n\n"
                                           "Con `FALSO` solo acepta coincidencias exac"))});
        model->setBusy(true);
    } else if (state == QLatin1String("failed")) {
        model->setTurns({turn(question,
                              QStringLiteral("Claude no respondió. Error: la sesión expiró; "
                                             "entra de nuevo con `claude` en la terminal."),
                              true)});
    } else if (state == QLatin1String("scrolled")) {
        QString long1;
        for (int i = 1; i <= 6; ++i) {
            long1 += QStringLiteral(
                         "%1. Revisa que **Tarifas** tenga el código en la columna A "
                         "y que no haya espacios de más.\n")
                         .arg(i);
        }
        model->setTurns({turn(question, QStringLiteral("Una fórmula que busca la tarifa del "
                                                       "código de `A2`.")),
                         turn(QStringLiteral("¿Por qué da #N/D?"), long1.trimmed()),
                         turn(QStringLiteral("¿Y si el código es un número?"),
                              QStringLiteral("Entonces conviértelo con `TEXTO(A2;\"0\")` o "
                                             "guarda ambos como número."))});
    }
    // The height callback is handed over before the view it resizes exists, so it reaches the view
    // through this shared pointer. The pointer is null while the constructor runs, and a height
    // reported that early is dropped. The callback's own copy keeps it alive after this function
    // returns.
    auto size = std::make_shared<QWidget*>(nullptr);
    auto* view = new AskView(
        *model, [](const QString&) { return false; }, [] {}, [] {},
        [size](double height) {
            if (*size) {
                (*size)->setFixedSize(int(AskBubble::panelWidth),
                                      int(height + AskBubble::topRoom + AskBubble::bottomRoom));
            }
        });
    *size = view;
    model->setParent(view);
    // The size to start from; a height reported later replaces it, with the room above and below
    // added.
    view->setFixedSize(int(AskBubble::panelWidth), int(AskBubble::panelHeight));
    view->appearNow();
    if (state == QLatin1String("typing")) view->input()->setText(QStringLiteral("¿De dónde sale"));
    return view;
}

}  // namespace

std::vector<View> bubbleViews() {
    return {
        {QStringLiteral("ask-bubble"),
         QStringLiteral("The question bubble beside a pointed spreadsheet cell: the suggested "
                        "questions, a draft typed, the answer awaited, an answer streaming with "
                        "bold and code, a failure in the warning colour, and a conversation "
                        "past its 340 pt cap"),
         {QStringLiteral("suggestions"), QStringLiteral("typing"), QStringLiteral("thinking"),
          QStringLiteral("streaming"), QStringLiteral("failed"), QStringLiteral("scrolled")},
         bubble},
    };
}

}  // namespace ordivo::gallery
