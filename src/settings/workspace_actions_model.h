#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

#include "app/model/workspace_model.h"

namespace ordivo {

// The rules of the entry-actions editor, without pixels: the list edits
// (each returns the complete new list the editor saves) and what a row's
// value field and test button show.
namespace WorkspaceActionsModel {

// The kinds offered by the add menu, in its order: those that can run on
// this system (`runs` tells).
std::vector<WorkspaceAction::Kind> addableKinds(
    const std::function<bool(WorkspaceAction::Kind)>& runs);

// The list with a new action of that kind and an empty value at the end.
QList<WorkspaceAction> appended(QList<WorkspaceAction> list, WorkspaceAction::Kind kind);
// The list with the entry of the same id replaced, order kept.
QList<WorkspaceAction> replaced(QList<WorkspaceAction> list, const WorkspaceAction& action);
// The list without the entries of that id.
QList<WorkspaceAction> removed(QList<WorkspaceAction> list, const QUuid& id);

QString placeholder(WorkspaceAction::Kind kind);
// Commands are written in the monospaced design.
bool monospaced(WorkspaceAction::Kind kind);

// The test button's look for its state: the first of running, succeeded,
// failed and not tried that applies.
struct TestLook {
    enum class Ink { secondary, green, warning };
    QString symbol;
    Ink ink;
    QString toolTip;
    friend bool operator==(const TestLook&, const TestLook&) = default;
};
TestLook testLook(bool running, std::optional<bool> result);
// The look of a row whose kind cannot run on this system.
TestLook unavailableLook();

}  // namespace WorkspaceActionsModel

// A row's test state: `result` is empty until a run ends, and again after
// every edit of the value. A run's completion sets it however the value
// changed meanwhile.
class ActionTestState {
  public:
    bool running() const { return running_; }
    std::optional<bool> result() const { return result_; }
    WorkspaceActionsModel::TestLook look() const {
        return WorkspaceActionsModel::testLook(running_, result_);
    }
    // False while a run is under way: the button does not react.
    bool start();
    void finish(bool ok);
    void edited() { result_.reset(); }

  private:
    bool running_ = false;
    std::optional<bool> result_;
};

}  // namespace ordivo
