#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include "app/model/workspace_model.h"
#include "settings/card.h"
#include "settings/workspaces_card_model.h"

class QLabel;
class QVBoxLayout;

namespace ordivo {

class AppState;
class GlassButton;
class KeyCaps;
class PlainSymbolButton;
class SlotAppsEditor;
class WellField;
class WorkspaceActionsEditor;

// The icons of the saved applications, 18 pt each in as many columns as fit,
// 6 pt apart; each icon's help text is its application's file name.
class AppIconStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int side = 18;
    static constexpr int spacing = 6;

    explicit AppIconStrip(QWidget* parent = nullptr);
    void setApps(const QList<WorkspacesCardModel::SavedApp>& apps);
    const QList<WorkspacesCardModel::SavedApp>& apps() const { return apps_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    int columns(int width) const;
    QRect iconRect(int index) const;
    QList<WorkspacesCardModel::SavedApp> apps_;
    QList<QIcon> icons_;
};

// One workspace of the card: the line with its hot key, name, switch,
// actions, default star and delete button; its saved applications with the
// slot editor; the stale layouts; and, when open, its actions editor. The
// row keeps what the user typed, and whether its editors are open, for as
// long as its workspace exists.
class WorkspaceRow : public QWidget {
    Q_OBJECT
  public:
    WorkspaceRow(AppState& state, const Workspace& workspace, QWidget* parent = nullptr);

    // Redraws from the stored workspace at its 1-based position.
    void refresh(const Workspace& workspace, int number);

    const Workspace& workspace() const { return workspace_; }
    int number() const { return number_; }
    bool showActions() const { return showActions_; }
    bool editing() const { return editing_; }
    void toggleActions();
    void toggleEditing();
    // What Return in the name field does.
    void commitName();

    // The parts, for tests and the gallery.
    KeyCaps* keyCaps() const { return keyCaps_; }
    WellField* nameField() const { return name_; }
    QLabel* activeMark() const { return active_; }
    GlassButton* switchButton() const { return switch_; }
    GlassButton* actionsButton() const { return actions_; }
    PlainSymbolButton* star() const { return star_; }
    PlainSymbolButton* deleteButton() const { return delete_; }
    QLabel* savedHeader() const { return savedHeader_; }
    GlassButton* editButton() const { return edit_; }
    QLabel* savedDate() const { return savedDate_; }
    AppIconStrip* iconStrip() const { return icons_; }
    SlotAppsEditor* slotEditor() const { return slotEditor_; }
    QLabel* staleLabel() const { return staleText_; }
    GlassButton* pruneButton() const { return prune_; }
    WorkspaceActionsEditor* actionsEditor() const { return actionsEditor_; }

  private:
    void rename(const QString& typed);
    QWidget* buildLine();
    QWidget* buildSaved();

    AppState& state_;
    Workspace workspace_;
    int number_ = 0;
    bool showActions_ = false;
    bool editing_ = false;

    KeyCaps* keyCaps_;
    WellField* name_;
    QLabel* active_;
    GlassButton* switch_;
    GlassButton* actions_;
    PlainSymbolButton* star_;
    PlainSymbolButton* delete_;
    QLabel* savedHeader_;
    GlassButton* edit_;
    QLabel* savedDate_;
    AppIconStrip* icons_;
    SlotAppsEditor* slotEditor_;
    QWidget* staleLine_;
    QLabel* staleText_;
    GlassButton* prune_;
    WorkspaceActionsEditor* actionsEditor_ = nullptr;
};

// The first card of the settings: one row per workspace in the library's
// order and the footer with "Nuevo desde el actual". It follows the
// library, the monitors and the accent palette.
class WorkspacesCard : public Card {
    Q_OBJECT
  public:
    explicit WorkspacesCard(AppState& state, QWidget* parent = nullptr);

    QList<WorkspaceRow*> rows() const;
    WorkspaceRow* row(const QUuid& id) const { return rows_.value(id); }
    GlassButton* newButton() const { return new_; }

  private:
    void sync();

    AppState& state_;
    QVBoxLayout* rowsLayout_;
    QHash<QUuid, WorkspaceRow*> rows_;
    GlassButton* new_;
};

}  // namespace ordivo
