/*
 * Reads pixels from the X server on a connection of its own and hands them to callers as QImages.
 * X11ScreenCapture turns window numbers and display rectangles into Grabber calls, runs them on
 * the executor and returns the scaled result through the main loop. Grabber::window and
 * Grabber::area take the mutex, find the top-level windows and end in read, which tries shared
 * memory and falls back to the socket. The private helpers rely on that mutex being held already,
 * since they share one connection and one segment. A null image stands for failure throughout;
 * nothing throws or reports a reason.
 */
#include "platform/x11/x11_capture.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/composite.h>
#include <xcb/shm.h>

#include <QPainter>
#include <QRegion>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/process_memory.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_platform.h"

namespace ordivo::x11 {

namespace {

// Below this many pixels a plain read costs less than the extra round trip
// of setting up a shared read.
constexpr qsizetype kSharedPixels = 64 * 1024;
// Segments grow in steps, so that pictures of similar sizes share one.
constexpr std::size_t kSegmentStep = 1 << 20;
// Seconds without a read after which the segment goes.
constexpr double kSegmentKept = 3;

}  // namespace

// One System V segment attached on both sides.
struct Grabber::Segment {
    // The server's id for the segment; `address` is this process's own mapping of the same memory.
    // The two are given up separately, by xcb_shm_detach and by shmdt, so each place that drops a
    // segment has to do both.
    xcb_shm_seg_t seg = 0;
    void* address = nullptr;
    std::size_t size = 0;
};

// The connection comes first, since all later steps ask the server through it. What they find out
// (depths, byte order, extensions) is written without the mutex, because no other thread can hold
// the object before it is returned. A missing extension is no failure: its flag stays false and
// reads take a slower or narrower path.
std::shared_ptr<Grabber> Grabber::open() {
    std::unique_ptr<Connection> conn = Connection::open(nullptr);
    if (!conn) return nullptr;
    std::shared_ptr<Grabber> g(new Grabber());
    g->conn_ = std::move(conn);
    xcb_connection_t* c = g->conn_->raw();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The connection knows its root window but not the depth, so the screens are searched for that
    // root. The depth matters later: read refuses a drawable whose depth it cannot convert.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == g->conn_->root()) g->rootDepth_ = it.data->root_depth;
    }
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem;
         xcb_format_next(&it)) {
        // Depth and storage size are separate things in X: a server may keep depth 24 in 24 or in
        // 32 bits a pixel. Only depths stored as 32 bits with 32-bit padding are kept, because
        // fromZPixmap computes rows as width * 4 without looking further.
        if (it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32)
            g->depths32_.append(it.data->depth);
    }
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // True when server and client differ in byte order, so a little-endian server read by a
    // big-endian client swaps, and so does the reverse.
    g->swapBytes_ = serverLittle != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const char name[] = "_XROOTPMAP_ID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (atom) g->rootPixmapAtom_ = atom->atom;
    g->redirect();
    g->prepareSharedMemory();
    return g;
}

// The detach is flushed while conn_ still exists, as members are destroyed after this body. No
// lock is taken: the last shared_ptr is going, and queued reads hold one of their own.
Grabber::~Grabber() {
    if (segment_) {
        xcb_shm_detach(conn_->raw(), segment_->seg);
        xcb_flush(conn_->raw());
        shmdt(segment_->address);
    }
}

// Takes the same mutex as the reads, so a call made during a read on another thread waits for it
// to finish.
std::size_t Grabber::sharedBytes() const {
    std::lock_guard lock(mutex_);
    return segment_ ? segment_->size : 0;
}

// The mutex keeps the segment from vanishing under a read that is still copying out of it. Calling
// this with no segment does nothing, and shm_ stays as it was, so a later large read can build a
// new one.
void Grabber::releaseShared() {
    std::lock_guard lock(mutex_);
    if (!segment_) return;
    xcb_shm_detach(conn_->raw(), segment_->seg);
    xcb_flush(conn_->raw());
    shmdt(segment_->address);
    segment_.reset();
}

// Sets composite_ only when the server has accepted the redirection. While it is false, window
// refuses covered windows and area refuses pictures in which an excluded window shows. The
// redirection belongs to this connection and ends with it.
void Grabber::redirect() {
    xcb_connection_t* c = conn_->raw();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_composite_id);
    if (!ext || !ext->present) return;
    Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    // Naming a window's pixmap came with version 0.2.
    if (!version || (version->major_version == 0 && version->minor_version < 2)) return;
    // Redirected from now on, every top-level window paints into a pixmap of
    // its own from its first expose: redirecting only at the first picture
    // would show, until the client repaints, what covered it then.
    composite_ = !failed(c, xcb_composite_redirect_subwindows_checked(
                                c, conn_->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC));
}

// A version reply shows that the server knows the extension, not that it can reach this process's
// memory. That comes out at the first attach in readShared, which clears shm_ again if it fails.
void Grabber::prepareSharedMemory() {
    xcb_connection_t* c = conn_->raw();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return;
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    shm_ = version != nullptr;
}

bool Grabber::hasSharedMemory() const {
    std::lock_guard lock(mutex_);
    return shm_;
}

// Changes the wish, not the ability: read needs both shm_ and shmWanted_. Switching off leaves an
// existing segment in place until releaseShared or the destructor.
void Grabber::useSharedMemory(bool on) {
    std::lock_guard lock(mutex_);
    shmWanted_ = on;
}

// Other depths are refused even when stored in 32 bits, because fromZPixmap treats a pixel as 8
// bits a channel, with or without alpha. Depth 30, for instance, packs 10 bits a channel and would
// come out in wrong colours.
bool Grabber::readable(std::uint8_t depth) const {
    return (depth == 24 || depth == 32) && depths32_.contains(depth);
}

// Called at the start of window and area, with the mutex held, so that leftovers of earlier
// pictures do not pile up over a long run. Each polled event is heap memory owned by the caller.
void Grabber::dropQueuedErrors() {
    // Errors of requests nobody checks (a pixmap freed after its window
    // died) queue up as events on this connection, which reads none.
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_->raw())) std::free(e);
}

// --- reading ----------------------------------------------------------------

QImage Grabber::fromZPixmap(const std::uint8_t* data, std::size_t length, QSize size,
                            std::uint8_t depth) const {
    const auto pixels = std::size_t(size.width()) * std::size_t(size.height());
    // Refuses a reply too short for the size asked for, which would otherwise be read past its
    // end: 100 x 50 pixels need 20000 bytes. Longer data is accepted and the rest ignored.
    if (length < pixels * 4) return {};
    const bool alpha = depth == 32;
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    ProcessMemory::preferLargePages(image.bits(), image.sizeInBytes());
    // 32 bits a pixel padded to 32 bits: rows follow each other unpadded.
    const std::size_t row = std::size_t(size.width());
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t* from = data + std::size_t(y) * row * 4;
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::memcpy(to, from, row * 4);
        // Swapping comes before the alpha byte is set, because the mask 0xFF000000 is meant for
        // pixels in this machine's byte order. The other way round, the swap would move the 0xFF
        // into a colour channel.
        if (swapBytes_) {
            for (std::size_t x = 0; x < row; ++x) to[x] = qbswap(to[x]);
        }
        // The server leaves the unused byte of depth 24 undefined.
        if (!alpha) {
            for (std::size_t x = 0; x < row; ++x) to[x] |= 0xFF000000u;
        }
    }
    return image;
}

// Common entry for windows, pixmaps and the root. A picture of 256 x 256 is exactly 65536 pixels
// and goes through shared memory; 255 x 256 goes through the socket. A shared read that fails for
// whatever reason is tried once more as a plain one, so callers see null only when the plain read
// failed too or the depth or rectangle was refused.
QImage Grabber::read(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth) {
    if (rect.isEmpty() || !readable(depth)) return {};
    if (shm_ && shmWanted_ && qsizetype(rect.width()) * rect.height() >= kSharedPixels) {
        QImage image = readShared(drawable, rect, depth);
        if (!image.isNull()) return image;
    }
    return readPlain(drawable, rect, depth);
}

// The rectangle must lie inside the drawable, since X answers GetImage with an error otherwise and
// the result is null. Callers therefore clip first. Passing `error` keeps a failure out of the
// event queue; it is freed here, and freeing null is harmless.
QImage Grabber::readPlain(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth) {
    xcb_connection_t* c = conn_->raw();
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()),
                      std::uint16_t(rect.height()), ~0u),
        &error));
    std::free(error);
    // The pixels are converted by the depth the caller expected, so a drawable that turns out to
    // have another one is refused instead of misread.
    if (!reply || reply->depth != depth) return {};
    return fromZPixmap(xcb_get_image_data(reply.get()),
                       std::size_t(xcb_get_image_data_length(reply.get())), rect.size(), depth);
}

QImage Grabber::readShared(xcb_drawable_t drawable, const QRect& rect, std::uint8_t depth) {
    xcb_connection_t* c = conn_->raw();
    const std::size_t bytes = std::size_t(rect.width()) * std::size_t(rect.height()) * 4;
    // One segment serves successive reads: it is replaced when a picture does not fit and is not
    // shrunk for small ones. Reuse is possible because fromZPixmap copies the pixels out before
    // the mutex is released.
    if (!segment_ || segment_->size < bytes) {
        if (segment_) {
            xcb_shm_detach(c, segment_->seg);
            shmdt(segment_->address);
            segment_.reset();
        }
        // Rounds up to whole steps. A 1920 x 1080 picture needs 8294400 bytes, a little under 8
        // steps of 1048576, so it gets 8388608; a slightly larger window can then use the same
        // segment.
        const std::size_t size = (bytes + kSegmentStep - 1) / kSegmentStep * kSegmentStep;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        void* address = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
        bool attached = false;
        xcb_shm_seg_t seg = 0;
        if (address != reinterpret_cast<void*>(-1)) {
            seg = xcb_generate_id(c);
            // Checked, so it waits for the server's verdict. The wait also means the server has
            // attached, or refused, before the segment is marked for removal below; a segment so
            // marked may not be open to new attaches.
            attached = !failed(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 0));
        }
        // Marked for removal now: it goes when both sides have detached,
        // even if this process dies first.
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
        if (!attached) {
            // A server on another machine (or in another IPC namespace)
            // cannot see the segment: plain reads from now on.
            if (address != reinterpret_cast<void*>(-1)) shmdt(address);
            shm_ = false;
            return {};
        }
        segment_ = std::make_unique<Segment>(Segment{seg, address, size});
    }
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->seg, 0),
        &error));
    std::free(error);
    if (!reply || reply->depth != depth) return {};
    // The server has written the pixels from offset 0 of the segment. The length is capped at the
    // segment's size, so the check in fromZPixmap works with memory that is really mapped.
    return fromZPixmap(static_cast<const std::uint8_t*>(segment_->address),
                       std::min<std::size_t>(reply->size, segment_->size), rect.size(), depth);
}

// Makes a new id for the window's current off-screen pixmap, which the caller must free with
// xcb_free_pixmap. The name keeps the contents alive even if the window is resized or destroyed
// meanwhile. The server refuses windows that are not viewable, which gives 0.
xcb_pixmap_t Grabber::nameWindowPixmap(xcb_window_t window) {
    xcb_connection_t* c = conn_->raw();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (failed(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap))) return 0;
    return pixmap;
}

// --- windows ----------------------------------------------------------------

QList<Grabber::TopLevel> Grabber::topLevels() const {
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, conn_->root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Both requests go out for all children before the first reply is awaited, so the listing
    // costs about one round trip however many windows there are.
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> cookies;
    cookies.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        cookies.emplace_back(xcb_get_window_attributes_unchecked(c, children[i]),
                             xcb_get_geometry_unchecked(c, children[i]));
    }
    QList<TopLevel> levels;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[std::size_t(i)].first, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, cookies[std::size_t(i)].second, nullptr));
        // Tested only after both replies have been fetched, so a window that vanished between the
        // two requests leaves no uncollected reply behind.
        if (!attributes || !geometry) continue;  // gone meanwhile
        TopLevel level;
        level.window = children[i];
        const int border = geometry->border_width;
        // X counts x and y to the outer corner of the border but width and height without it, so
        // the border is added twice to the size: 800 x 600 with a border of 1 becomes 802 x 602.
        // The off-screen pixmap has this outer size too.
        level.rect = QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                           geometry->height + 2 * border);
        level.depth = geometry->depth;
        level.shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                      attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        levels.append(level);
    }
    return levels;
}

// Climbs from the client to its top-level frame, then looks that up in a fresh listing. A frame
// that has gone in between is not found and gives null, as does one that is not viewable.
QImage Grabber::window(xcb_window_t client) {
    std::lock_guard lock(mutex_);
    dropQueuedErrors();
    const xcb_window_t frame = conn_->topLevelOf(client);
    const QList<TopLevel> levels = topLevels();
    const auto at = std::find_if(levels.begin(), levels.end(),
                                 [frame](const TopLevel& l) { return l.window == frame; });
    if (at == levels.end() || !at->shown) return {};
    const QRect own(QPoint(0, 0), at->rect.size());
    if (composite_) {
        const xcb_pixmap_t pixmap = nameWindowPixmap(frame);
        if (!pixmap) return {};
        QImage image = read(pixmap, own, at->depth);
        xcb_free_pixmap(conn_->raw(), pixmap);
        return image;
    }
    // Without off-screen pixmaps the covered parts of a window read as
    // whatever the server pleases.
    const QRect onRoot = at->rect;
    // The listing runs from bottom to top, so only the windows after this one can lie over it.
    const bool covered = std::any_of(at + 1, levels.end(), [&onRoot](const TopLevel& l) {
        return l.shown && l.rect.intersects(onRoot);
    });
    if (covered) return {};
    const int border = (onRoot.width() - own.width()) / 2;
    return read(frame, own.translated(-border, -border), at->depth);
}

// Reads the root directly when no excluded window shows in the rectangle, and rebuilds the picture
// window by window when one does. The direct way is one read; the other costs a named pixmap and a
// read for each window drawn.
QImage Grabber::area(const QRect& rootRect, const QList<xcb_window_t>& excludedClients) {
    std::lock_guard lock(mutex_);
    dropQueuedErrors();
    // The root grows and shrinks with the monitors (RandR).
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, conn_->root()), nullptr));
    if (!root) return {};
    const QRect visible = rootRect & QRect(0, 0, root->width, root->height);
    if (visible.isEmpty()) return {};
    QList<TopLevel> levels;
    bool excludedShows = false;
    if (!excludedClients.isEmpty()) {
        QList<xcb_window_t> excluded;
        // The caller lists clients, but the listing below holds frames, so each is translated
        // before comparing.
        for (xcb_window_t w : excludedClients) excluded.append(conn_->topLevelOf(w));
        for (const TopLevel& l : topLevels()) {
            if (!excluded.contains(l.window)) {
                levels.append(l);
            } else if (l.shown && l.rect.intersects(visible)) {
                excludedShows = true;
            }
        }
    }
    QImage picture;
    if (!excludedShows) {
        picture = read(conn_->root(), visible, rootDepth_);
    } else if (composite_) {
        picture = compose(visible, levels);
    }
    if (picture.isNull() || visible == rootRect) return picture;
    // Beyond the edges of the screen: black.
    QImage whole(rootRect.size(), QImage::Format_RGB32);
    whole.fill(Qt::black);
    // The part on screen goes to its place in the larger picture. Asked for x from -10 with width
    // 100, the visible part starts at 0 with width 90 and is drawn 10 pixels from the left edge.
    QPainter(&whole).drawImage(visible.topLeft() - rootRect.topLeft(), picture);
    return whole;
}

QImage Grabber::compose(const QRect& rootRect, const QList<TopLevel>& levels) {
    // Top first: a window wholly under opaque ones above it is not read.
    QList<qsizetype> drawn;
    // Area already hidden by opaque windows nearer the top. A depth 32 window is drawn but not
    // added, since what lies under it may show through.
    QRegion covered;
    for (qsizetype i = levels.size() - 1; i >= 0; --i) {
        const TopLevel& l = levels[i];
        const QRect part = l.rect & rootRect;
        if (!l.shown || part.isEmpty() || (QRegion(part) - covered).isEmpty()) continue;
        drawn.prepend(i);
        if (l.depth != 32) covered += part;
    }
    QImage canvas(rootRect.size(), QImage::Format_RGB32);
    ProcessMemory::preferLargePages(canvas.bits(), canvas.sizeInBytes());
    canvas.fill(Qt::black);
    // The wallpaper is read only if some of the rectangle is not under an opaque window.
    if (!(QRegion(rootRect) - covered).isEmpty()) paintBackground(canvas, rootRect);
    QPainter painter(&canvas);
    for (qsizetype i : drawn) {
        const TopLevel& l = levels[i];
        const QRect part = l.rect & rootRect;
        const xcb_pixmap_t pixmap = nameWindowPixmap(l.window);
        if (!pixmap) continue;
        // Moves the part from root coordinates to those of the window's pixmap: root x 150 in a
        // window at x 100 is column 50.
        const QImage image = read(pixmap, part.translated(-l.rect.topLeft()), l.depth);
        xcb_free_pixmap(conn_->raw(), pixmap);
        if (!image.isNull()) painter.drawImage(part.topLeft() - rootRect.topLeft(), image);
    }
    return canvas;
}

// Leaves the canvas black when no wallpaper is published or its pixmap is gone.
void Grabber::paintBackground(QImage& canvas, const QRect& rootRect) {
    // The wallpaper as the programs that set one publish it; a desktop
    // window, where there is one, is among the top-levels drawn above.
    const std::vector<std::uint32_t> ids =
        conn_->cardinals(conn_->root(), rootPixmapAtom_, XCB_ATOM_PIXMAP);
    if (ids.empty() || ids[0] == 0) return;
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, ids[0]), nullptr));
    if (!geometry) return;
    const QRect whole(0, 0, geometry->width, geometry->height);
    QPainter painter(&canvas);
    if (whole.contains(rootRect)) {
        painter.drawImage(0, 0, read(ids[0], rootRect, geometry->depth));
        return;
    }
    // A smaller picture is tiled from the root's corner.
    const QImage tile = read(ids[0], whole, geometry->depth);
    if (tile.isNull()) return;
    QBrush brush(tile);
    // Shifts the tiling so that it starts at the root's corner and not the canvas's. With a tile
    // 1000 wide and a rectangle starting at x 1500, canvas column 0 shows tile column 500.
    brush.setTransform(QTransform::fromTranslate(-rootRect.x(), -rootRect.y()));
    painter.fillRect(canvas.rect(), brush);
}

// --- the service --------------------------------------------------------------

X11ScreenCapture::X11ScreenCapture(std::shared_ptr<Grabber> grabber,
                                   std::shared_ptr<Backend> backend, MainLoop& loop,
                                   Executor& executor, const Displays& displays)
    : grabber_(std::move(grabber)),
      backend_(std::move(backend)),
      loop_(loop),
      executor_(executor),
      displays_(displays) {}

void X11ScreenCapture::captureWindow(std::uint32_t windowNumber, QSize pixels,
                                     ImageHandler handler) {
    deliver([g = grabber_, windowNumber] { return g->window(windowNumber); }, pixels,
            std::move(handler));
}

// Works out the root rectangle on the calling thread, where the displays and the backend are
// asked, and leaves the executor a plain rectangle and a list of ids. An unknown scale counts as
// 1.
void X11ScreenCapture::captureDisplay(std::uint32_t display, const Rect& sourceRect, QSize pixels,
                                      const QList<std::uint32_t>& excludingWindows,
                                      ImageHandler handler) {
    const Rect bounds = displays_.displayBounds(display);
    double scale = 1;
    for (const DisplayInfo& d : displays_.screens()) {
        if (d.number == display) scale = d.scale;
    }
    if (bounds.isEmpty() || sourceRect.isEmpty()) {
        deliver([] { return QImage(); }, pixels, std::move(handler));
        return;
    }
    // Points of the display from its corner, to pixels of the root.
    const QPoint origin = backend_->origin();
    // toAlignedRect rounds outwards, so no partly covered pixel is lost. With origin 0, bounds at
    // 100, source at 10.5, width 20 and scale 1.25, the span 138.125 to 163.125 becomes 138 to
    // 164, 26 pixels wide; deliver then scales to the size asked for.
    const QRect root = QRectF(origin.x() + (bounds.x() + sourceRect.x()) * scale,
                              origin.y() + (bounds.y() + sourceRect.y()) * scale,
                              sourceRect.width() * scale, sourceRect.height() * scale)
                           .toAlignedRect();
    QList<xcb_window_t> excluded(excludingWindows.begin(), excludingWindows.end());
    deliver([g = grabber_, root, excluded] { return g->area(root, excluded); }, pixels,
            std::move(handler));
}

// Brings every request to its handler on the main loop, also the refused ones, so callers get one
// answer and not from inside their own call. The counter and the timer are touched when a request
// starts and when it ends, without a lock, so requests must start on the main loop's thread.
void X11ScreenCapture::deliver(std::function<QImage()> work, QSize pixels, ImageHandler handler) {
    if (pixels.isEmpty()) {
        loop_.post([handler = std::move(handler)] { handler(QImage()); });
        return;
    }
    ++reads_->pending;
    // A new read stops the countdown, as it may want the segment that is about to go.
    reads_->release.cancel();
    executor_.run<QImage>(
        loop_,
        [work = std::move(work), pixels] {
            // Scaling is done here with the read, to keep its cost off the main loop. The aspect
            // ratio is not kept: the caller's size wins.
            QImage image = work();
            if (image.isNull() || image.size() == pixels) return image;
            return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        },
        [handler = std::move(handler), reads = reads_, grabber = grabber_,
         &loop = loop_](QImage image) {
            // Runs before the handler, so a handler that starts the next capture raises the count
            // again and cancels the timer just set. The state is held by shared_ptr and not
            // through `this`, since the service may be gone by the time a read ends.
            if (--reads->pending == 0) {
                reads->release = loop.after(kSegmentKept, [grabber] { grabber->releaseShared(); });
            }
            handler(image);
        });
}

// Returns null without a backend or when the second connection cannot be opened. The void pointer
// is cast back unchecked, so it must have been made from a Backend.
std::unique_ptr<ScreenCapture> makeScreenCapture(const std::shared_ptr<void>& backend,
                                                 MainLoop& loop, Executor& executor,
                                                 const Displays& displays) {
    std::shared_ptr<Grabber> grabber = backend ? Grabber::open() : nullptr;
    if (!grabber) return nullptr;
    return std::make_unique<X11ScreenCapture>(
        std::move(grabber), std::static_pointer_cast<Backend>(backend), loop, executor, displays);
}

}  // namespace ordivo::x11
