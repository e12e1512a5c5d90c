#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

#include "app/model/grid_template.h"
#include "platform/geometry.h"

// The persisted layout model: a library of workspaces, each with one layout
// per monitor and desktop, each layout a list of slots. All records are plain
// values, copied, changed and stored back whole; the file form is in
// workspace_codec.h.
namespace ordivo {

// The bundle identifier of the terminal that terminal companions run in. The
// workspace operations, the layout edits, the window engine and the terminal
// companion all compare against this one value.
inline const QString kGhosttyBundleID = QStringLiteral("com.mitchellh.ghostty");

// How a slot shows its windows: stacked with tabs, or side by side in a strip.
class SlotMode {
  public:
    enum Case { tabs, strip };
    constexpr SlotMode(Case value) : value_(value) {}  // NOLINT: implicit on purpose
    static std::optional<SlotMode> fromRaw(const QString& raw);
    Case value() const { return value_; }
    QString rawValue() const;
    friend bool operator==(SlotMode, SlotMode) = default;

  private:
    Case value_;
};

// The kind of panel a companion slot holds.
class Companion {
  public:
    enum Case { terminal, notes, tasks, drying, windows };
    constexpr Companion(Case value) : value_(value) {}  // NOLINT: implicit on purpose
    static const QList<Companion>& allCases();
    static std::optional<Companion> fromRaw(const QString& raw);
    Case value() const { return value_; }
    QString rawValue() const;
    // The name shown to the user.
    QString title() const;
    friend bool operator==(Companion, Companion) = default;

  private:
    Case value_;
};

// One fixed place on a screen.
struct Slot {
    QUuid id;
    // Fractions 0..1 of the screen's visible frame, origin top-left, y down.
    Rect rect;
    // Bundle identifiers, one entry per expected window; repeats allowed.
    QStringList apps;
    // Window titles parallel to `apps`; an empty string means any title.
    std::optional<QStringList> titles;
    // For a companion docked beside another slot: that parent's id.
    std::optional<QUuid> companionOf;
    std::optional<Companion> companion;
    SlotMode mode = SlotMode::tabs;
    // Strip mode: each window's width as a fraction of the viewport, parallel to `apps`.
    std::optional<QList<double>> widths;

    // A new id, the rectangle, and nothing else.
    static Slot fresh(const Rect& rect);

    // Removes every entry of `app`, keeping `titles` and `widths` parallel
    // when they are.
    void forget(const QString& app);

    bool allNumbersFinite() const;

    friend bool operator==(const Slot&, const Slot&) = default;
};

// The layout of one monitor on one desktop. The editing operations are
// defined in layout_edit.cpp.
struct ScreenLayout {
    enum class Axis {
        vertical,    // a boundary between a left and a right part (x positions)
        horizontal,  // a boundary between a top and a bottom part (y positions)
    };

    // A closed range of fractions, lower end first.
    struct Span {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // One draggable boundary of the layout.
    struct Divider {
        Axis axis = Axis::vertical;
        double position = 0;
        Span span;
        friend bool operator==(const Divider&, const Divider&) = default;
    };

    // Tolerance for comparing fractions, and the least extent a divider
    // move leaves to a slot.
    static constexpr double kEpsilon = 0.0001;
    static constexpr double kMinExtent = 0.08;

    // The layout key: screen key, "@" and desktop id, or a bare screen key.
    QString screenKey;
    QList<Slot> slots;
    // While the layout is a strip: the grid it had before.
    std::optional<QList<Slot>> gridBackup;
    // Raw value of the template last applied; `template` in the file.
    std::optional<QString> template_;
    // Per template raw value, the slot rectangles last used with it.
    std::optional<QMap<QString, QList<Rect>>> savedShapes;

    QString displayKey() const;
    bool isStrip() const;

    // Makes the layout one strip slot, keeping the grid aside; returns the
    // strip slot's id (the existing one when it already is a strip).
    QUuid makeStrip();
    // Gives a strip its grid back; a grid is left alone.
    void makeGrid();
    void apply(GridTemplate gridTemplate);
    void split(const QUuid& id, Axis axis);
    void swap(const QUuid& a, const QUuid& b);
    // False, changing nothing, when the slots do not tile a rectangle, another
    // slot lies inside it, or the merge would leave a docked companion without
    // its parent.
    bool merge(const QSet<QUuid>& ids);
    // Whether joining these slots would take away the parent of a docked
    // companion that stays: the merge refuses that, and the editor does not
    // offer it.
    bool mergeLeavesOrphan(const QSet<QUuid>& ids) const;
    QList<Divider> dividers() const;
    void moveDivider(Axis axis, double from, double to);

    std::optional<Slot> companion(const QUuid& parent) const;
    std::optional<QUuid> addCompanion(Companion kind, const QUuid& parent);
    void fill(const QUuid& id, Companion kind);
    void removeCompanion(const QUuid& parent);

    bool allNumbersFinite() const;

    friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

// An action run when a workspace is entered.
struct WorkspaceAction {
    class Kind {
      public:
        enum Case { url, command, shortcut };
        constexpr Kind(Case value) : value_(value) {}  // NOLINT: implicit on purpose
        static std::optional<Kind> fromRaw(const QString& raw);
        Case value() const { return value_; }
        QString rawValue() const;
        QString title() const;
        friend bool operator==(Kind, Kind) = default;

      private:
        Case value_;
    };

    QUuid id;
    Kind kind = Kind::url;
    // A URL, a shell command, or the name of a system shortcut.
    QString value;

    // The URL a `url` action opens: the trimmed value, with "https://" put in
    // front when it names no scheme. None for other kinds or an empty value.
    std::optional<QUrl> url() const;

    friend bool operator==(const WorkspaceAction&, const WorkspaceAction&) = default;
};

// A named set of screen layouts and entry actions.
struct Workspace {
    QUuid id;
    QString name;
    QList<ScreenLayout> screens;
    QList<WorkspaceAction> actions;
    // Seconds since 2001 when the layouts last changed; none before that.
    std::optional<double> savedAt;

    // A new id, the name, and nothing else.
    static Workspace fresh(const QString& name = QStringLiteral("Principal"));

    // A deep copy under a new id and name: every slot gets a new id and docked
    // companions follow their parent's new id.
    Workspace duplicated(const QString& name) const;

    std::optional<ScreenLayout> layout(const QString& screenKey) const;
    void setLayout(const ScreenLayout& layout);
    // The applications the layouts with these keys wait for (terminal
    // companions and grid backups left out).
    QSet<QString> apps(const QSet<QString>& layoutKeys) const;
    // Makes sure a layout with `key` exists, reusing the monitor's layout
    // under its bare screen key or on another desktop when there is one.
    // `aspect` is the visible frame's width over its height.
    void ensureLayout(const QString& display, const QString& key, double aspect);

    bool allNumbersFinite() const;
};

// The whole persisted state.
struct WorkspaceLibrary {
    // Never empty; the hot keys address the first nine by position.
    QList<Workspace> items;
    QUuid activeID;
    QUuid defaultID;

    // The item named by `activeID`, else the first. An empty library gives an
    // empty workspace.
    Workspace active() const;

    // Replaces the item with the same id, stamping `savedAt` with now only
    // when its layouts changed. A workspace not in the library is not added;
    // one holding a number that is not finite is refused and logged.
    void update(Workspace workspace);
    // Appends a copy named "Espacio N" and returns it.
    std::optional<Workspace> duplicate(const QUuid& id);
    // Never removes the last workspace.
    void remove(const QUuid& id);
    // Removes the application from every slot of every workspace.
    void forget(const QString& app);
};

size_t qHash(SlotMode mode, size_t seed = 0);
size_t qHash(Companion companion, size_t seed = 0);
size_t qHash(const Slot& slot, size_t seed = 0);
size_t qHash(const ScreenLayout& layout, size_t seed = 0);
size_t qHash(const ScreenLayout::Divider& divider, size_t seed = 0);
size_t qHash(const WorkspaceAction& action, size_t seed = 0);

}  // namespace ordivo
