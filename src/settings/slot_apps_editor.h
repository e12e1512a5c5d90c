#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>

#include "app/model/workspace_model.h"

class QLabel;
class QVBoxLayout;

namespace ordivo {

class AppState;
class PlainSymbolButton;

// One application of a slot as a chip: its icon, its name (with "×n" when
// the slot lists it n times), and a button that takes it out of the slot.
class AppChip : public QWidget {
    Q_OBJECT
  public:
    AppChip(const QString& bundle, int count, std::function<void(const QString&)> remove,
            QWidget* parent = nullptr);
    QString bundle() const { return bundle_; }
    QString label() const { return label_; }
    PlainSymbolButton* removeButton() const { return remove_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();
    QString bundle_;
    QString label_;
    QLabel* text_;
    PlainSymbolButton* remove_;
};

// One slot's applications as chips in columns of at least 175 pt, 6 pt
// apart, wrapping onto new rows.
class FlowChips : public QWidget {
    Q_OBJECT
  public:
    static constexpr int minColumn = 175;
    static constexpr int spacing = 6;

    FlowChips(const QStringList& bundles, std::function<void(const QString&)> remove,
              QWidget* parent = nullptr);
    const QList<AppChip*>& chips() const { return chips_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int columns(int width) const;
    QList<AppChip*> chips_;
};

// The applications of each slot of a workspace, grouped by monitor and
// desktop, each slot beside a miniature of its layout with only it marked.
class SlotAppsEditor : public QWidget {
    Q_OBJECT
  public:
    SlotAppsEditor(AppState& state, QWidget* parent = nullptr);
    // Draws the workspace's listed slots of the live layouts again.
    void setWorkspace(const Workspace& workspace, const QSet<QString>& live);

    QStringList headers() const;
    QList<FlowChips*> flows() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppState& state_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};

}  // namespace ordivo
