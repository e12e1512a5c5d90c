// A plain X client whose every property is chosen on the command line, for
// the X11 tests: deterministic, no toolkit and no fonts.
//
//   ordivo-x11-client [--class NAME] [--title TEXT] [--no-pid] [--pid N] [--pos X,Y]
//                     [--size WxH] [--min WxH] [--inc WxH] [--base WxH]
//                     [--type normal|dialog|utility] [--transient-for XID]
//                     [--gtk-extents L,R,T,B] [--maximized] [--fullscreen]
//                     [--pattern] [--report-buttons]
//
// --pattern paints the window in four quarters: red top left, green top
// right, white bottom left, black bottom right (the others are plain blue).
//
// Prints its window id (decimal) on stdout once the window is mapped (and
// with --report-buttons a line "button N" for each button pressed in it), then
// reads commands from stdin: "title TEXT" renames the window, "pid N" sets
// its _NET_WM_PID to N, "quit" ends it. --pid N announces N instead of the
// client's own pid (several clients then pass for one process on a server
// without the X resource extension). A WM_DELETE_WINDOW from the window manager ends it too; the
// end of stdin does not.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled once by parse(). The client keeps its own copy, whose width and height change later when
// a pattern window is resized.
struct Options {
    std::string instance = "ordivo-test";
    std::string klass = "OrdivoTest";
    std::string title = "ordivo test";
    bool pid = true;
    std::uint32_t announcedPid = 0;  // 0: our own
    int x = 0, y = 0, width = 300, height = 200;
    // Zero means "not given" for the minimum and the increment. The base uses -1 for that, because
    // a base of 0 is a value one can ask for; setSizeHints() tests for exactly these marks.
    int minW = 0, minH = 0, incW = 0, incH = 0, baseW = -1, baseH = -1;
    std::string type = "normal";
    std::uint32_t transientFor = 0;
    std::vector<std::uint32_t> gtkExtents;
    bool maximized = false;
    bool fullscreen = false;
    bool pattern = false;
    bool reportButtons = false;
};

// Ends the process with status 2, so callers need no error path of their own. The reason goes to
// stderr because stdout carries the window id for whoever started the client.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "ordivo-x11-client: %s\n", why);
    std::exit(2);
}

// "AxB" or "A,B,..." into numbers.
std::vector<long> numbers(const char* text, std::size_t count) {
    std::vector<long> out;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        out.push_back(std::strtol(p, &end, 0));
        // Nothing was consumed, so p would stay where it is and the loop would never end; leave
        // instead.
        if (end == p) usage("bad number list");
        // For "300x200" the first strtol stops at the x, p steps over it to "200", and the second
        // one stops at the terminator, which ends the loop with two values.
        p = (*end == 'x' || *end == ',') ? end + 1 : end;
    }
    if (out.size() != count) usage("wrong number of values");
    return out;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool flag = a == "--no-pid" || a == "--maximized" || a == "--fullscreen" ||
                          a == "--pattern" || a == "--report-buttons";
        // Checked before the name is looked at, so an unknown option in last place is reported as
        // a missing value.
        if (!flag && i + 1 >= argc) usage("missing value");
        // The increment moves i onto the value, and the loop's own ++i then goes on to the next
        // option.
        const char* v = flag ? "" : argv[++i];
        if (a == "--class") {
            o.klass = v;
            // Gives the two halves of WM_CLASS different texts: "--class OrdivoLeft" makes the
            // instance "OrdivoLeft-instance".
            o.instance = std::string(v) + "-instance";
        } else if (a == "--title") {
            o.title = v;
        } else if (a == "--no-pid") {
            o.pid = false;
        } else if (a == "--pid") {
            o.announcedPid = std::uint32_t(std::strtoul(v, nullptr, 10));
        } else if (a == "--pos") {
            const auto n = numbers(v, 2);
            o.x = int(n[0]), o.y = int(n[1]);
        } else if (a == "--size") {
            const auto n = numbers(v, 2);
            o.width = int(n[0]), o.height = int(n[1]);
        } else if (a == "--min") {
            const auto n = numbers(v, 2);
            o.minW = int(n[0]), o.minH = int(n[1]);
        } else if (a == "--inc") {
            const auto n = numbers(v, 2);
            o.incW = int(n[0]), o.incH = int(n[1]);
        } else if (a == "--base") {
            const auto n = numbers(v, 2);
            o.baseW = int(n[0]), o.baseH = int(n[1]);
        } else if (a == "--type") {
            o.type = v;
        } else if (a == "--transient-for") {
            o.transientFor = std::uint32_t(std::strtoul(v, nullptr, 0));
        } else if (a == "--gtk-extents") {
            for (long n : numbers(v, 4)) o.gtkExtents.push_back(std::uint32_t(n));
        } else if (a == "--maximized") {
            o.maximized = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--pattern") {
            o.pattern = true;
        } else if (a == "--report-buttons") {
            o.reportButtons = true;
        } else {
            usage("unknown option");
        }
    }
    return o;
}

// Owns the connection and one window. create() has to come before run(), since the id, the atoms
// and the event mask that run() relies on are set there.
class Client {
  public:
    explicit Client(const Options& o) : o_(o) {
        c_ = xcb_connect(nullptr, nullptr);
        // xcb_connect hands back a connection object even when it fails, so the error has to be
        // asked for; a null check would not notice it.
        if (xcb_connection_has_error(c_)) usage("cannot open the display");
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Client() { xcb_disconnect(c_); }

    // Asks the server and waits for the answer on each call. The 0 lets the server create a name
    // it does not know yet; a failed request gives XCB_ATOM_NONE. The reply belongs to the caller,
    // hence the free.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    // Replaces the whole property; the length counts 32-bit items, not bytes. It does not flush,
    // so the caller must do so before the client goes to sleep in poll().
    void set32(xcb_atom_t property, xcb_atom_t type, const std::vector<std::uint32_t>& values) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win_, property, type, 32,
                            std::uint32_t(values.size()), values.data());
    }

    void setTitle(const std::string& title) {
        const auto size = std::uint32_t(title.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win_, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, size, title.data());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            size, title.data());
        // A rename can come from stdin while the client is otherwise idle; without the flush the
        // request could sit in the buffer while run() sleeps.
        xcb_flush(c_);
    }

    void setPid(std::uint32_t pid) {
        set32(atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {pid});
        xcb_flush(c_);
    }

    // Sets every property before the window is mapped, so that the window manager finds class,
    // type, state and hints complete when it first handles the window.
    void create() {
        win_ = xcb_generate_id(c_);
        // The values must stand in the order of their mask bits: background pixel first, then the
        // event mask. Structure events are always selected, as run() waits for the map
        // notification.
        const std::uint32_t values[] = {
            0x4a90d9, XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                          (o_.pattern ? std::uint32_t(XCB_EVENT_MASK_EXPOSURE) : 0u) |
                          (o_.reportButtons ? std::uint32_t(XCB_EVENT_MASK_BUTTON_PRESS) : 0u)};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win_, screen_->root, std::int16_t(o_.x),
                          std::int16_t(o_.y), std::uint16_t(o_.width), std::uint16_t(o_.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // Both names end in a NUL that counts towards the length: the defaults give 11 + 1 + 10 +
        // 1 = 23 bytes. Appending the NULs as characters keeps them; a C string would stop at the
        // first.
        const std::string wmClass = o_.instance + '\0' + o_.klass + '\0';
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.data());
        setTitle(o_.title);
        deleteWindow_ = atom("WM_DELETE_WINDOW");
        protocols_ = atom("WM_PROTOCOLS");
        // Announcing the protocol makes the window manager ask with a message, which run()
        // recognises by these two atoms, instead of cutting the connection.
        set32(protocols_, XCB_ATOM_ATOM, {deleteWindow_});
        // --no-pid wins over --pid in whatever order they were given, and an announced pid of 0
        // falls back to the real one.
        if (o_.pid) setPid(o_.announcedPid ? o_.announcedPid : std::uint32_t(getpid()));
        const std::string type = "_NET_WM_WINDOW_TYPE_" + upper(o_.type);
        set32(atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {atom(type.c_str())});
        if (o_.transientFor != 0)
            set32(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {o_.transientFor});
        if (!o_.gtkExtents.empty())
            set32(atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, o_.gtkExtents);
        // A state written before mapping is a request for how the window should start; both
        // maximized atoms are needed for both directions.
        std::vector<std::uint32_t> states;
        if (o_.maximized) {
            states.push_back(atom("_NET_WM_STATE_MAXIMIZED_VERT"));
            states.push_back(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        }
        if (o_.fullscreen) states.push_back(atom("_NET_WM_STATE_FULLSCREEN"));
        if (!states.empty()) set32(atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states);
        setSizeHints();
        xcb_map_window(c_, win_);
        xcb_flush(c_);
    }

    // Runs until "quit", WM_DELETE_WINDOW or a lost server.
    int run() {
        // Holds an unfinished command between reads: "title a" followed by "b\n" becomes one
        // rename to "ab".
        std::string pending;
        bool printed = false;
        for (;;) {
            // Empties xcb's own queue before sleeping. Waiting for an atom reply can already have
            // pulled events off the socket, and poll() would not report those.
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                // The top bit marks events sent by another client, as a window manager's close
                // request is; without the mask that request would match no kind.
                const int kind = e->response_type & 0x7f;
                bool quit = false;
                if (kind == XCB_EXPOSE && o_.pattern) {
                    paintPattern();
                } else if (kind == XCB_CONFIGURE_NOTIFY && o_.pattern) {
                    // Only remembers the size. The window has the default bit gravity, so a resize
                    // discards its contents and the Expose that follows paints with the new
                    // numbers.
                    const auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                    o_.width = n->width, o_.height = n->height;
                } else if (kind == XCB_MAP_NOTIFY && !printed) {
                    std::printf("%u\n", win_);
                    // Stdout is fully buffered on a pipe, so the reader would otherwise wait for
                    // an id that never leaves the client.
                    std::fflush(stdout);
                    printed = true;
                } else if (kind == XCB_BUTTON_PRESS) {
                    std::printf("button %u\n",
                                unsigned(reinterpret_cast<xcb_button_press_event_t*>(e)->detail));
                    std::fflush(stdout);
                } else if (kind == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    quit = m->type == protocols_ && m->data.data32[0] == deleteWindow_;
                }
                std::free(e);
                if (quit) return 0;
            }
            // A null event means either an empty queue or a lost connection; this tells them
            // apart.
            if (xcb_connection_has_error(c_)) return 1;
            pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {0, POLLIN, 0}};
            // Once stdin has ended it is left out of the set, as a closed pipe is always ready and
            // would turn the loop into a busy one.
            if (poll(fds, stdinOpen_ ? 2 : 1, -1) < 0) return 1;
            // A closed pipe may report only POLLHUP, so that too leads to a read, which then
            // notices the end.
            if (stdinOpen_ && (fds[1].revents & (POLLIN | POLLHUP)) != 0 && !readCommands(pending))
                return 0;
        }
    }

  private:
    static std::string upper(std::string s) {
        // toupper is undefined for negative values, which a plain char can hold.
        for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    }

    void paintPattern() {
        // Made at the first paint and kept; later paints change only its foreground.
        if (gc_ == 0) {
            gc_ = xcb_generate_id(c_);
            xcb_create_gc(c_, gc_, win_, 0, nullptr);
        }
        // The right and bottom quarters take the remainder, so odd sizes leave no strip: 301 wide
        // splits into 150 and 151.
        const int w = o_.width / 2, h = o_.height / 2;
        const struct {
            std::uint32_t colour;
            xcb_rectangle_t rect;
        } quarters[] = {
            {0xff0000, {0, 0, std::uint16_t(w), std::uint16_t(h)}},
            {0x00ff00, {std::int16_t(w), 0, std::uint16_t(o_.width - w), std::uint16_t(h)}},
            {0xffffff, {0, std::int16_t(h), std::uint16_t(w), std::uint16_t(o_.height - h)}},
            {0x000000,
             {std::int16_t(w), std::int16_t(h), std::uint16_t(o_.width - w),
              std::uint16_t(o_.height - h)}},
        };
        for (const auto& q : quarters) {
            xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &q.colour);
            xcb_poly_fill_rectangle(c_, win_, gc_, 1, &q.rect);
        }
        xcb_flush(c_);
    }

    // WM_NORMAL_HINTS: flags, x, y, w, h, min w/h, max w/h, inc w/h,
    // min/max aspect (4), base w/h, gravity.
    void setSizeHints() {
        enum : std::uint32_t {
            PPosition = 4,
            PSize = 8,
            PMinSize = 16,
            PResizeInc = 64,
            PBase = 256
        };
        // All 18 words are sent. Those for maximum size, aspect and gravity stay 0 and have no
        // flag set, so they count as not given.
        std::vector<std::uint32_t> h(18, 0);
        h[0] = PPosition | PSize;
        h[1] = std::uint32_t(o_.x), h[2] = std::uint32_t(o_.y);
        h[3] = std::uint32_t(o_.width), h[4] = std::uint32_t(o_.height);
        // One dimension is enough here, the other staying 0, whereas increments and base need
        // both.
        if (o_.minW > 0 || o_.minH > 0) {
            h[0] |= PMinSize;
            h[5] = std::uint32_t(o_.minW), h[6] = std::uint32_t(o_.minH);
        }
        if (o_.incW > 0 && o_.incH > 0) {
            h[0] |= PResizeInc;
            h[9] = std::uint32_t(o_.incW), h[10] = std::uint32_t(o_.incH);
        }
        if (o_.baseW >= 0 && o_.baseH >= 0) {
            h[0] |= PBase;
            h[15] = std::uint32_t(o_.baseW), h[16] = std::uint32_t(o_.baseH);
        }
        set32(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, h);
    }

    // Reads what stdin has; false when the client should end.
    bool readCommands(std::string& pending) {
        char buffer[512];
        const ssize_t n = read(0, buffer, sizeof buffer);
        // The end of stdin, or a failed read, only stops the listening; the window lives on.
        if (n <= 0) {
            stdinOpen_ = false;
            return true;
        }
        pending.append(buffer, std::size_t(n));
        // Runs each complete line in order and leaves the rest in pending. A "quit" drops whatever
        // follows it, and a last line without a newline is not run.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") return false;
            if (line.rfind("title ", 0) == 0) setTitle(line.substr(6));
            if (line.rfind("pid ", 0) == 0) {
                setPid(std::uint32_t(std::strtoul(line.c_str() + 4, nullptr, 10)));
            }
        }
        return true;
    }

    Options o_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t win_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
    bool stdinOpen_ = true;
};

}  // namespace

// The exit status is 0 for a requested end, 1 for a lost server or a failed poll, and 2 from
// usage().
int main(int argc, char** argv) {
    Client client(parse(argc, argv));
    client.create();
    return client.run();
}
