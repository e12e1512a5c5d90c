/*
 * Shows which applications belong to each slot of a workspace and lets them be taken out.
 * setWorkspace rebuilds the whole content from the model's groups: a header for each group, then a
 * line for each slot with a miniature and a FlowChips that holds the AppChips. A press on a chip's
 * button runs a callback, passed down through FlowChips, that asks the application state to remove
 * the application. The editor does not change its own widgets on that press; they change at the
 * next setWorkspace.
 */
#include "settings/slot_apps_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_state.h"
#include "app/panels/app_icons.h"
#include "app/spaces.h"
#include "platform/platform.h"
#include "settings/settings_controls.h"
#include "settings/workspaces_card_model.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/mini_grid.h"
#include "style/theme.h"

namespace ordivo {

namespace Model = WorkspacesCardModel;

AppChip::AppChip(const QString& bundle, int count, std::function<void(const QString&)> remove,
                 QWidget* parent)
    : QWidget(parent), bundle_(bundle) {
    const QString name = Model::appName(bundle, Platform::current().apps());
    // label_ keeps the full text, count included; the tooltip and the accessible name use the bare
    // name.
    label_ = Model::chipLabel(name, count);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    auto* icon = new QLabel(this);
    // The icon is requested for the screen's pixel ratio, so at a ratio of 2 it has up to 32 by 32
    // pixels shown in a 16 by 16 label and stays sharp.
    icon->setPixmap(AppIcons::icon(bundle).pixmap(QSize(16, 16), devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    text_ = makeInkLabel(label_, 11.5, QFont::Normal, Theme::Ink::primary(), this);
    // With its width hint ignored, a long name cannot widen the chip or push the remove button
    // out; elide then cuts the text to the width it gets.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setMinimumWidth(0);
    remove_ = new PlainSymbolButton(QStringLiteral("xmark"), 9, Theme::Ink::tertiary(), 16, this);
    remove_->setToolTip(Model::chipRemoveToolTip(name));
    remove_->setAccessibleName(QStringLiteral("Quitar %1 de esta casilla").arg(name));
    // The lambda owns its copies of the bundle and the callback, so both last as long as the
    // connection does.
    connect(remove_, &QAbstractButton::clicked, this,
            [bundle, remove = std::move(remove)] { remove(bundle); });
    row->addWidget(icon);
    row->addWidget(text_, 1);
    row->addWidget(remove_);
}

void AppChip::elide() {
    const QFontMetrics metrics(text_->font());
    // The cut starts from label_ and not from the text on show, so a chip that grows wider gets
    // its letters back.
    text_->setText(metrics.elidedText(label_, Qt::ElideRight, std::max(0, text_->width())));
}

void AppChip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout has already placed the label for the new size at this point, so elide reads its
    // current width.
    elide();
}

void AppChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{6}.paint(p, QRectF(rect()));
}

FlowChips::FlowChips(const QStringList& bundles, std::function<void(const QString&)> remove,
                     QWidget* parent)
    : QWidget(parent) {
    for (const Model::Chip& chip : Model::chips(bundles))
        chips_.append(new AppChip(chip.bundle, chip.count, remove, this));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FlowChips::columns(int width) const {
    // n columns need n * 175 + (n - 1) * 6, which is the same as n * 181 - 6, hence the added
    // spacing before the division. A width of 356 fits two columns and 355 only one; anything
    // narrower still gets one.
    return std::max(1, (width + spacing) / (minColumn + spacing));
}

int FlowChips::heightForWidth(int width) const {
    if (chips_.isEmpty()) return 0;
    const int cols = columns(width);
    // Rounds up, so a last row that is not full counts: 5 chips in 2 columns give (5 + 1) / 2 = 3
    // rows. With chips 24 high that makes 3 * 24 + 2 * 6 = 84.
    const int rows = int((chips_.size() + cols - 1) / cols);
    // The first chip's height stands for all of them here, while resizeEvent uses each chip's own.
    // The two agree as long as the chips are equally tall.
    const int chipHeight = chips_.first()->sizeHint().height();
    return rows * chipHeight + (rows - 1) * spacing;
}

QSize FlowChips::sizeHint() const {
    // The hint is for a single column, the tallest arrangement; at the real width the layout asks
    // heightForWidth instead.
    return QSize(minColumn, heightForWidth(minColumn));
}

QSize FlowChips::minimumSizeHint() const {
    return QSize(minColumn, heightForWidth(minColumn));
}

void FlowChips::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cols = columns(width());
    // At a width of 400 with 2 columns each chip is (400 - 6) / 2 = 197 wide and the second starts
    // at 203. A remainder of the division stays empty at the right.
    const int columnWidth = (width() - (cols - 1) * spacing) / cols;
    for (int i = 0; i < chips_.size(); ++i) {
        const int h = chips_[i]->sizeHint().height();
        // Chips fill a row before starting the next: with 2 columns, index 3 lands in column 1 of
        // row 1.
        const int c = i % cols, r = i / cols;
        chips_[i]->setGeometry(c * (columnWidth + spacing), r * (h + spacing), columnWidth, h);
    }
}

SlotAppsEditor::SlotAppsEditor(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(0);
}

void SlotAppsEditor::setWorkspace(const Workspace& workspace, const QSet<QString>& live) {
    // The old content may hold the button whose press led here.
    if (content_) {
        // Hidden at once, the old content takes no room in the layout while it waits to be
        // deleted.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* groups = new QVBoxLayout(content_);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(12);
    // The identifiers and the state's address are copied because the callbacks run long after the
    // workspace reference and the loop variables are gone.
    const QUuid id = workspace.id;
    AppState* state = &state_;
    for (const Model::Group& group :
         Model::groups(workspace, live, state_.screens(), Spaces::snapshot())) {
        auto* box = new QVBoxLayout;
        box->setSpacing(6);
        QLabel* header =
            makeInkLabel(group.header, 12, QFont::DemiBold, Theme::Ink::secondary(), content_);
        // headers() finds the group headers by this name, which sets them apart from the labels
        // inside the chips.
        header->setObjectName(QStringLiteral("groupHeader"));
        box->addWidget(header);
        for (const Model::SlotLine& line : group.lines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* mini = new MiniGrid(content_);
            std::vector<MiniGrid::Slot> slots;
            // A cell is named by its index, and the one whose index equals line.marked is the one
            // highlighted.
            for (size_t i = 0; i < line.rects.size(); ++i)
                slots.push_back({QString::number(i), line.rects[i], int(i) == line.marked});
            mini->setSlots(std::move(slots));
            // The height is fixed at 26 and the width follows the group's ratio: 16:9 gives 1.778
            // * 26, rounded to 46.
            mini->setFixedSize(int(std::lround(group.ratio * 26)), 26);
            row->addWidget(mini, 0, Qt::AlignTop);
            const QUuid slot = line.slot;
            row->addWidget(new FlowChips(
                               line.bundles,
                               [state, slot, id](const QString& bundle) {
                                   state->removeApp(bundle, slot, id);
                               },
                               content_),
                           1, Qt::AlignTop);
            box->addLayout(row);
        }
        groups->addLayout(box);
    }
    column_->addWidget(content_);
    content_->show();
}

QStringList SlotAppsEditor::headers() const {
    QStringList out;
    // Empty until the first setWorkspace. Later only the current content is searched, so old
    // widgets awaiting deletion are not reported.
    if (!content_) return out;
    for (QLabel* label : content_->findChildren<QLabel*>(QStringLiteral("groupHeader")))
        out.append(label->text());
    return out;
}

QList<FlowChips*> SlotAppsEditor::flows() const {
    return content_ ? content_->findChildren<FlowChips*>() : QList<FlowChips*>();
}

void SlotAppsEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{10}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
