#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/geometry.h"

namespace ordivo {

// The fixed set of slot templates. The raw value is the Spanish label; it is
// what a layout records in `template` and uses as the key of `savedShapes`.
class GridTemplate {
  public:
    // In declaration order, which is the order the template menu shows.
    enum Case {
        single,
        staged,
        twoColumns,
        twoThirds,
        twoRows,
        threeColumns,
        fourColumns,
        grid2x2,
        mainPlusTwo,
        centerFocus,
        grid3x2,
    };

    constexpr GridTemplate(Case value) : value_(value) {}  // NOLINT: implicit on purpose

    static const QList<GridTemplate>& allCases();
    static std::optional<GridTemplate> fromRaw(const QString& raw);

    Case value() const { return value_; }
    QString rawValue() const;
    // The text shown for the template; the same as its raw value.
    QString label() const { return rawValue(); }
    // Fractions of the screen, origin top-left, in slot order.
    QList<Rect> rects() const;

    friend bool operator==(GridTemplate, GridTemplate) = default;

  private:
    Case value_;
};

}  // namespace ordivo
