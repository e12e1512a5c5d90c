// The clipboard history on a real X server: copies made by other clients
// reach "index.json"; a copy marked as a password manager's secret never does.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cstring>
#include <thread>

#include "clipboard/clip_history.h"
#include "support/png_bytes.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

// Owns CLIPBOARD on a connection of its own and serves a text with the
// password managers' hint beside it, as such a manager does.
class SecretOwner {
  public:
    // Everything the serving thread reads, the connection, window and atoms, is set before that
    // thread starts, so serve() and answer() need no lock. The ownership request is flushed but
    // not confirmed here; the test waits for the concealed type to see that it took effect.
    explicit SecretOwner(QByteArray text) : text_(std::move(text)) {
        c_ = xcb_connect(nullptr, nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        window_ = xcb_generate_id(c_);
        // Its own destruction is what ends the serving thread.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // An input-only window that is never mapped: it exists to own the selection and to receive
        // the events about it.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        utf8_ = atom("UTF8_STRING");
        hint_ = atom("x-kde-passwordManagerHint");
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: destroying the window brings the DestroyNotify that makes serve() return,
    // the flush gets the request out of xcb's buffer, and the connection is closed only after the
    // join, since the thread uses it until then.
    ~SecretOwner() {
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
        thread_.join();
        xcb_disconnect(c_);
    }

  private:
    // The 0 asks the server to create the atom if no client has named it yet, which may be so for
    // the hint. A failed request gives 0.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    void serve() {
        for (;;) {
            xcb_generic_event_t* e = xcb_wait_for_event(c_);
            if (!e) return;
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
            // Read before the event is freed, acted on after.
            const bool destroyed = (e->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
            std::free(e);
            if (destroyed) return;
        }
    }
    void answer(const xcb_selection_request_event_t& r) {
        // Older requestors may leave the property out; by the selection convention the target then
        // names it.
        xcb_atom_t property = r.property ? r.property : r.target;
        // The hint is listed beside the text, so a reader can tell a secret from the offered types
        // without fetching the text.
        if (r.target == targets_) {
            const xcb_atom_t list[] = {targets_, utf8_, hint_};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                                3, list);
        } else if (r.target == utf8_ || r.target == hint_) {
            const QByteArray value = r.target == utf8_ ? text_ : QByteArray("secret");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                std::uint32_t(value.size()), value.constData());
        } else {
            // No property in the notification tells the requestor that this target is refused.
            property = XCB_NONE;
        }
        // The requestor waits for this event whether or not the conversion worked. It is sent
        // after the property is written, because its arrival is the signal to read it.
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = r.time;
        notify.requestor = r.requestor;
        notify.selection = r.selection;
        notify.target = r.target;
        notify.property = property;
        xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(c_);
    }

    QByteArray text_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0, window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0, hint_ = 0;
    std::thread thread_;
};

class ClipboardTest : public X11Test {
  protected:
    std::unique_ptr<ClipHistory> history;
    // Held until TearDown, as a killed xclip would take its copy with it. Shared pointers, because
    // QList needs elements it can copy and QProcess is not one.
    QList<std::shared_ptr<QProcess>> copies;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        history = std::make_unique<ClipHistory>();
        history->refresh();
    }
    void TearDown() override {
        // The history goes first, while the copying clients and the platform are still there.
        history.reset();
        for (const auto& p : copies) {
            p->kill();
            p->waitForFinished();
        }
        X11Test::TearDown();
    }
    // xclip keeps serving its copy until another client takes the clipboard.
    void xclip(const QByteArray& input, const QStringList& extra = {}) {
        auto p = std::make_shared<QProcess>();
        p->start(QStringLiteral("xclip"),
                 QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                             QStringLiteral("-quiet")} +
                     extra);
        ASSERT_TRUE(p->waitForStarted());
        p->write(input);
        // xclip reads its input up to the end, so the copy is offered only once this channel is
        // closed.
        p->closeWriteChannel();
        copies.append(p);
    }
    // Empty while the file is absent or cannot be opened, so the waits can poll it from the start.
    QByteArray index() const {
        QFile f(QDir(history->dir()).filePath(QStringLiteral("index.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ClipboardTest, CopiesOfOtherClientsAreRecordedAndSecretsAreNot) {
    xclip("hola desde xclip");
    ASSERT_TRUE(waitUntil([&] { return index().contains("hola desde xclip"); }));

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    const QByteArray png = test::pngBytes(image);
    xclip(png, {QStringLiteral("-t"), QStringLiteral("image/png")});
    // The picture's file name is the first 16 characters of the hash over its kind and bytes, plus
    // ".png", so the test can work it out before the file exists.
    const QString name =
        ClipHistory::hash(QStringLiteral("image"), png).left(16) + QStringLiteral(".png");
    ASSERT_TRUE(waitUntil([&] { return index().contains(name.toUtf8()); }));
    QFile stored(QDir(history->dir()).filePath(name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), png);

    SecretOwner secret("contraseña-de-prueba");
    // Without this wait the pause below could pass before the secret was ever on the clipboard,
    // and its absence would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        return Platform::current().pasteboard().types().contains(PasteboardType::concealed);
    }));
    // Long enough for several looks at the secret; the check is what follows.
    waitUntil([] { return false; }, 1000);
    // A later copy that does arrive shows that the history was still recording after the secret.
    xclip("después del secreto");
    ASSERT_TRUE(waitUntil([&] { return index().contains("después del secreto"); }));
    EXPECT_FALSE(index().contains("contraseña"));
    // The first text, the picture and the last text; a fourth item would be the secret in some
    // form.
    EXPECT_EQ(history->items().size(), 3);
}

}  // namespace
}  // namespace ordivo::x11test
