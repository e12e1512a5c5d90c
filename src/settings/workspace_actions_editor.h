#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

#include "app/model/workspace_model.h"
#include "settings/workspace_actions_model.h"

class QLabel;
class QVBoxLayout;

namespace ordivo {

class AppState;
class GlassButton;
class PlainSymbolButton;
class WellField;

// One entry action: its kind, its value field (every keystroke is saved),
// the test button that runs it for real, and the delete button.
class WorkspaceActionRow : public QWidget {
    Q_OBJECT
  public:
    WorkspaceActionRow(const WorkspaceAction& action,
                       std::function<void(const WorkspaceAction&)> write,
                       std::function<void()> onDelete, QWidget* parent = nullptr);

    // Takes the stored action; the field keeps what the user is typing.
    void setAction(const WorkspaceAction& action);
    const WorkspaceAction& action() const { return action_; }
    const ActionTestState& test() const { return test_; }

    WellField* field() const { return field_; }
    PlainSymbolButton* testButton() const { return testButton_; }
    PlainSymbolButton* deleteButton() const { return deleteButton_; }
    QString kindTitle() const;

  private:
    void runTest();
    void showTest();

    WorkspaceAction action_;
    std::function<void(const WorkspaceAction&)> write_;
    std::function<void()> onDelete_;
    ActionTestState test_;
    QLabel* kind_;
    WellField* field_;
    PlainSymbolButton* testButton_;
    PlainSymbolButton* deleteButton_;
};

// The entry actions of one workspace: a row per action in list order and
// the add menu. Every change saves the whole list through the application
// state; rows are kept by action id, so a row keeps its test state and its
// field while the list is saved under it.
class WorkspaceActionsEditor : public QWidget {
    Q_OBJECT
  public:
    WorkspaceActionsEditor(AppState& state, const QUuid& workspace, QWidget* parent = nullptr);

    void setActions(const QList<WorkspaceAction>& actions);
    QList<WorkspaceActionRow*> rows() const;
    GlassButton* addButton() const { return add_; }
    // What the add menu's item for `kind` does.
    void add(WorkspaceAction::Kind kind);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void save(const QList<WorkspaceAction>& actions);

    AppState& state_;
    QUuid workspace_;
    QList<WorkspaceAction> actions_;
    QVBoxLayout* rowsLayout_;
    QHash<QUuid, WorkspaceActionRow*> rows_;
    GlassButton* add_;
};

}  // namespace ordivo
