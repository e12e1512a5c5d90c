/*
 * Builds the Lumbra drop panel for one named state and offers it to the gallery as a single view.
 * Each picture gets its own model and view, so no state leaks into the next. Sending, sent and
 * failed are set on the model after the view is attached to it, while the drag highlight is set on
 * the view itself.
 */
#include "lumbra_views.h"

#include "clipboard/lumbra_drop_controller.h"
#include "clipboard/lumbra_drop_view.h"

namespace ordivo::gallery {

namespace {

using Status = LumbraDropModel::Status;

QWidget* lumbraDrop(const QString& state) {
    auto* model = new LumbraDropModel;
    auto* view = new LumbraDropView(*model, {}, {});
    // The model goes with the view, after it.
    model->setParent(view);
    // The glass and the whole room of its shadow, as in the panel.
    view->setFixedSize(
        QSize(int(LumbraDropController::glassWidth), int(LumbraDropController::glassHeight))
            .grownBy(LumbraDropView::shadowRoom()));
    // "idle" matches no branch: it shows the model as constructed, and so would a misspelt state
    // name.
    if (state == QLatin1String("sending")) {
        model->setStatus(Status::sending());
    } else if (state == QLatin1String("sent")) {
        model->setStatus(Status::done(3));
    } else if (state == QLatin1String("failed")) {
        model->setStatus(Status::failed(QStringLiteral(
            "Falta la credencial de Lumbra en este equipo (desktop/configurar.sh de Lumbra).")));
    } else if (state == QLatin1String("targeted")) {
        view->setTargeted(true);
    }
    return view;
}

}  // namespace

std::vector<View> lumbraViews() {
    return {
        {QStringLiteral("lumbra-drop"),
         QStringLiteral("The panel that sends drops and Ctrl+V to Lumbra: waiting, a drag over "
                        "it, sending, three items sent, and a failure with its reason"),
         {QStringLiteral("idle"), QStringLiteral("targeted"), QStringLiteral("sending"),
          QStringLiteral("sent"), QStringLiteral("failed")},
         lumbraDrop},
    };
}

}  // namespace ordivo::gallery
