#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QUuid>

#include "app/model/workspace_model.h"
#include "style/tween.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace ordivo {

class AppState;

// What the row of workspace chips shows and what its clicks do, without
// pixels: one chip per workspace of the library, in library order, then the
// "+" chip.
namespace WorkspaceChipsModel {

struct Chip {
    QUuid id;
    int number = 0;  // the position in the library, counted from 1
    QString name;
    bool active = false;     // its id is the library's active id
    bool isDefault = false;  // its id is the library's default id: the star
    // "Ctrl+Alt+" and the number; Ctrl+Alt+1 to 9 switch to the same positions.
    QString help;
    friend bool operator==(const Chip&, const Chip&) = default;
};

QList<Chip> chips(const WorkspaceLibrary& library);
QString plusHelp();

// A chip's click: switches to its workspace (nothing when it is the active one).
void choose(AppState& state, const QUuid& id);
// The "+" chip's click: a copy of the active workspace, appended and made active.
void addFromActive(AppState& state);

}  // namespace WorkspaceChipsModel

// One workspace chip: its number in a small disc, its name on one line and
// the star of the default workspace, in a capsule that takes the accent
// gradient while the workspace is active.
class WorkspaceChipButton final : public QAbstractButton {
    Q_OBJECT
  public:
    explicit WorkspaceChipButton(QWidget* parent = nullptr);

    const WorkspaceChipsModel::Chip& chip() const { return chip_; }
    // A change of the active flag glides the capsule's look over.
    void setChip(const WorkspaceChipsModel::Chip& chip, bool animated);
    // 0 → 1 as the active look comes in.
    double activeness() const { return active_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    WorkspaceChipsModel::Chip chip_;
    Tween<double> active_;
};

// The row of workspace chips: scrolls sideways, without scroll bars, when
// the chips do not fit. Follows the library of the application state.
class WorkspaceChips final : public QScrollArea {
    Q_OBJECT
  public:
    static constexpr int spacing = 6;
    static constexpr int chipHeight = 30;
    // How far a chip cut by an edge fades out.
    static constexpr qreal fadeWidth = 28;

    explicit WorkspaceChips(AppState& state, QWidget* parent = nullptr);

    // The chip of a workspace; none when the library holds no such id.
    WorkspaceChipButton* chip(const QUuid& id) const { return chips_.value(id); }
    QList<WorkspaceChipButton*> chipsInOrder() const;
    QAbstractButton* plusChip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Brings the chips in line with the library, keeping each workspace's
    // chip (and its running animation) across renames and reorders.
    void sync();
    void updateFade();

    AppState& state_;
    QWidget* row_;
    QHBoxLayout* layout_;
    QHash<QUuid, WorkspaceChipButton*> chips_;
    QAbstractButton* plus_;
    QGraphicsOpacityEffect* fade_;
};

}  // namespace ordivo
