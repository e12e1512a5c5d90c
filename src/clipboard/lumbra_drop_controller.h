#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "clipboard/lumbra.h"
#include "platform/geometry.h"

namespace ordivo {

class FloatingPanel;
class LumbraDropView;

// What the drop panel shows: waiting, sending, the last upload's count or
// its failure message. Main thread.
class LumbraDropModel final : public QObject {
    Q_OBJECT
  public:
    struct Status {
        enum class Kind { idle, sending, done, failed };
        Kind kind = Kind::idle;
        // done: the number of items sent.
        int count = 0;
        // failed: the client's message.
        QString message;

        static Status idle() { return {}; }
        static Status sending() { return {Kind::sending, 0, {}}; }
        static Status done(int count) { return {Kind::done, count, {}}; }
        static Status failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    const Status& status() const { return status_; }
    // Notifies only when the status changes.
    void setStatus(const Status& status);

  Q_SIGNALS:
    void statusChanged();

  private:
    Status status_;
};

// The panel "Guardar en Lumbra": Ctrl+Alt+B opens it on the pointer, and
// what is dropped on it or pasted into it with Ctrl+V goes to Lumbra. On
// success it sounds and closes itself shortly after; on failure it stays
// with the reason. The same keys, Esc and a click anywhere else close it.
// Main thread; the application state keeps one for the whole run.
class LumbraDropController final : public QObject {
    Q_OBJECT
  public:
    // The glass, which is all of the panel the user sees.
    static constexpr double glassWidth = 340;
    static constexpr double glassHeight = 230;
    // Kept between the glass and the edges of the visible frame.
    static constexpr double edgeMargin = 8;
    // Seconds the success stays up before the panel closes.
    static constexpr double closeDelay = 0.9;
    static constexpr int panelLevel = 5;

    LumbraDropController();
    ~LumbraDropController() override;

    // Closes the panel when it is open, else opens it, idle, on the screen
    // under the pointer.
    void toggle();
    // Hides and forgets the panel; the status stays until the next opening.
    void close();
    bool isOpen() const;

    FloatingPanel* panel() const;
    LumbraDropView* view() const;
    LumbraDropModel& model() { return model_; }

    // The glass centred on the pointer and kept `edgeMargin` inside the
    // visible frame; where the frame is too small for both margins the right
    // and top win.
    static Rect glassFrame(const Rect& visible, const Point& pointer);
    // The panel's window: the glass and around it the whole room of its
    // shadow, which may reach past the visible frame.
    static Rect panelFrame(const Rect& glass);
    // What Ctrl+V sends: the copied files alone when there are any, else
    // the copied image as "Pegado.png", else the trimmed text as a link or
    // a text.
    static QList<Lumbra::Item> pasteboardItems();

  private:
    void send(QList<Lumbra::Item> items);
    void watchClicks();

    LumbraDropModel model_;
    QPointer<FloatingPanel> panel_;
    // Where the glass of the open panel stands.
    Rect glass_;
    std::uint64_t clickMonitor_ = 0;
};

}  // namespace ordivo
