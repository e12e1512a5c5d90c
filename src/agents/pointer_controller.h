#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "agents/pointed.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/input.h"

namespace ordivo {

// Super+Alt-click on another application's window: the click is taken away
// from it, the element under the pointer is described, flashed and marked on
// a capture of its window, and the record is kept for agents (`take`). With
// Shift added the record goes to the question bubble instead. Main thread;
// the application state keeps one for the whole run.
class PointerController final : public QObject {
    Q_OBJECT
  public:
    // Records kept at most; also the most `unread` counts.
    static constexpr int kept = 6;

    // What the pointer uses of the question bubble.
    struct BubbleLink {
        // Shows the bubble with a record as the question's context.
        std::function<void(const Pointed&)> open;
        // The file name of the picture the bubble shows now, kept by sweeps.
        std::function<std::optional<QString>()> imageName;
    };

    // `editing` tells whether the edit overlay is up; clicks then go through.
    explicit PointerController(std::function<bool()> editing = {});
    ~PointerController() override;

    // Installs the click tap once the process is trusted; again while none.
    void start();
    bool hasTap() const { return tap_ != nullptr; }

    // The unread records, oldest first, and true; with none unread only the
    // newest record (or nothing) and false. Nothing is unread afterwards.
    QPair<QList<Pointed>, bool> take();
    const QList<Pointed>& items() const { return items_; }
    int unread() const { return unread_; }

    void setBubbleLink(BubbleLink link) { bubble_ = std::move(link); }

    // The `pointer` setting: true unless a Boolean false is stored.
    static bool enabled();
    // The pointing folder, where the marked captures are written.
    static QString dir();

    // The element as (label, value) pairs: role, title, description, value,
    // selected text, help, file or link and the named elements around it.
    static QList<QPair<QString, QString>> describe(const AXElement& element);
    // An attribute value as text: text itself, a number in decimal, a URL
    // in full; nothing for anything else.
    static std::optional<QString> string(const std::optional<AXValue>& value);
    // The capture with the element's rectangle (when it is clearly smaller
    // than the window) and a dot on the click, all given in accessibility
    // coordinates; the capture unchanged when it cannot be marked.
    static QImage marked(const QImage& capture, const Rect& window, const Rect& element,
                         Point click);

  private:
    struct Hit {
        AXElement el;
        std::int32_t pid = 0;
        std::uint32_t window = 0;
        Rect windowFrame;
        QString windowName;
    };

    TapResult callback(const InputEvent& event);
    bool handle(const InputEvent& event);
    bool onOwnWindow(Point global) const;
    std::optional<Hit> element(Point at);
    void point(const Hit& hit, Point at, bool ask);
    void finish(Pointed record, bool ask);
    void sweep(const QList<std::optional<QString>>& keeping) const;
    void noteWindowFallback(std::int32_t pid);

    std::function<bool()> editing_;
    QList<Pointed> items_;
    int unread_ = 0;
    std::unique_ptr<EventTap> tap_;
    bool swallowUp_ = false;
    BubbleLink bubble_;
    QSet<QString> notedFallbacks_;
};

}  // namespace ordivo
