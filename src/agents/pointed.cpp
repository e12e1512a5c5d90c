/*
 * Builds the text form of a record: application, window and element pairs, one per line, with
 * "(untitled)" for an empty window title.
 */
#include "agents/pointed.h"

#include <QStringList>

namespace ordivo {

QString Pointed::summary() const {
    QStringList lines{QStringLiteral("App: ") + app,
                      QStringLiteral("Window: ") +
                          (windowTitle.isEmpty() ? QStringLiteral("(untitled)") : windowTitle)};
    for (const auto& [label, value] : element) lines.append(label + QStringLiteral(": ") + value);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ordivo
