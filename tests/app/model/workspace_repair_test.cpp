/*
 * Puts damaged workspace files through the real load path and checks what comes out. The same
 * bytes are used twice: decoded directly, they give the state before repair; written to the
 * store's path and read by WorkspaceStore::load(), they give the repaired one. The two are
 * compared by position, the log must match line for line, and expectSafe() runs edits on copies of
 * each repaired slot list. The last steps turn each layout back into a grid and apply its saved
 * shapes.
 */
#include "app/model/workspace_repair.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <cmath>

#include "app/model/workspace_codec.h"
#include "app/model/workspace_fixture.h"
#include "app/model/workspace_store.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

// Coordinates are fractions of the screen, compared without tolerance: x 0.5 with width 0.5 ends
// at 1 and passes, while anything beyond 1 fails. A NaN also fails, since each comparison with it
// is false.
bool onScreen(const Rect& r) {
    return r.x() >= 0 && r.y() >= 0 && r.width() > 0 && r.height() > 0 && r.maxX() <= 1 &&
           r.maxY() <= 1;
}

// Checks the dividers as well as the stored numbers, because a divider is computed from the layout
// and could turn out infinite or NaN by itself.
bool finite(const ScreenLayout& layout) {
    for (const ScreenLayout::Divider& d : layout.dividers())
        if (!std::isfinite(d.position) || !std::isfinite(d.span.lower) ||
            !std::isfinite(d.span.upper))
            return false;
    return layout.allNumbersFinite();
}

// The rules the editing operations rely on, tried by running them.
void expectSafe(const QList<Slot>& before, const ScreenLayout& layout, const QList<Slot>& slots,
                const std::string& where) {
    // Fatal because the loop below reads before at the same positions. ASSERT leaves only this
    // helper; the calling test goes on with its next check.
    ASSERT_EQ(slots.size(), before.size()) << where << ": no slot is dropped";
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        // Repair may alter rectangles, ids and links, but the apps of each slot and the order of
        // the slots must stay as decoded.
        EXPECT_EQ(slots[i].apps, before[i].apps) << where << " slot " << i;
        EXPECT_TRUE(onScreen(slots[i].rect)) << where << " slot " << i;
        ids.insert(slots[i].id);
    }
    EXPECT_EQ(ids.size(), slots.size()) << where << ": ids are unique";
    for (const Slot& s : slots) {
        // Works on a fresh copy for each slot and swaps in the list under test, which may be the
        // grid backup instead of the layout's live slots.
        ScreenLayout removed = layout;
        removed.slots = slots;
        // Looked up before the removal, since afterwards the companion can no longer be found.
        const std::optional<Slot> docked = removed.companion(s.id);
        removed.removeCompanion(s.id);
        EXPECT_GE(removed.slots.size(), slots.size() - 1) << where;
        QSet<QUuid> left;
        for (const Slot& r : removed.slots) left.insert(r.id);
        EXPECT_TRUE(left.contains(s.id)) << where << ": the parent stays";
        for (const Slot& r : removed.slots)
            EXPECT_TRUE(!r.companionOf || left.contains(*r.companionOf))
                << where << ": no companion is left without its parent";
        for (const Slot& kept : slots) {
            // Compares by id which slots vanished. With parent P, its companion C and another slot
            // Q, closing P's companion may remove C only; if P has none, docked is empty and
            // nothing may be missing.
            const bool gone = !std::any_of(removed.slots.cbegin(), removed.slots.cend(),
                                           [&kept](const Slot& r) { return r.id == kept.id; });
            EXPECT_EQ(gone, docked && kept.id == docked->id)
                << where << ": closing a companion removes it alone";
        }
        ScreenLayout edited = layout;
        edited.slots = slots;
        // Both edits run on the same copy, so the companion is added to a slot that has just been
        // split, and the numbers must stay finite through the two steps.
        edited.split(s.id, ScreenLayout::Axis::vertical);
        edited.addCompanion(Companion::notes, s.id);
        EXPECT_TRUE(finite(edited)) << where;
    }
}

}  // namespace

TEST(WorkspaceRepair, OddFilesAreRepairedOnLoadAndLoggedWithoutLosingASlot) {
    // The first row is the control: a sound file must load without a single log line. In the
    // others the order of lines matters too; in the chain case slot 4 loses its missing parent
    // before slot 3 is freed from being the companion of a companion.
    const struct {
        const char* fixture;
        QStringList lines;
    } cases[] = {
        {"full.json", {}},
        {"repair_far_rects.json",
         {QStringLiteral("espacios: «Lejos» display-1@1: el hueco 1 salía de la pantalla; "
                         "ajustado a ella"),
          QStringLiteral("espacios: «Lejos» display-1@1: el hueco 2 salía de la pantalla; "
                         "ajustado a ella"),
          QStringLiteral("espacios: «Lejos» display-1@1: el hueco 3 salía de la pantalla; "
                         "ajustado a ella"),
          QStringLiteral("espacios: «Lejos» display-1@1: la forma guardada de «2 columnas» "
                         "salía de la pantalla; ajustada a ella")}},
        {"repair_own_companion.json",
         {QStringLiteral("espacios: «Propio» display-1@1: el hueco 1 era acompañante de sí "
                         "mismo; queda como hueco normal")}},
        {"repair_companion_chain.json",
         {QStringLiteral("espacios: «Cadena» display-1@1: el hueco 4 era acompañante de un "
                         "hueco que no existe; queda como hueco normal"),
          QStringLiteral("espacios: «Cadena» display-1@1: el hueco 3 era acompañante de otro "
                         "acompañante; queda como hueco normal")}},
        {"repair_shared_id.json",
         {QStringLiteral("espacios: «Repetido» display-1@1: el hueco 3 repetía el id de otro "
                         "hueco; recibe uno nuevo"),
          QStringLiteral("espacios: «Repetido» display-1@1: el hueco 4 era acompañante de un "
                         "hueco que ya tiene otro; queda como hueco normal")}},
        {"repair_empty_shapes.json",
         {QStringLiteral("espacios: «Vacío» display-1@1: la copia de la rejilla estaba vacía; "
                         "se ignora"),
          QStringLiteral("espacios: «Vacío» display-1@1: la forma guardada de «3 columnas» "
                         "estaba vacía; se ignora")}},
    };
    for (const auto& c : cases) {
        // A platform for each fixture, because the log comparison below is exact and must see the
        // lines of this load alone.
        sim::SimPlatform platform;
        const QByteArray bytes = test::workspaceFixture(c.fixture);
        QString reason;
        // Decoding alone makes no repairs, so raw keeps the faults as the reference. If parsing
        // fails, a null value goes to the decoder and the assertion below reports the fixture.
        const std::optional<WorkspaceLibrary> raw =
            WorkspaceCodec::decodeLibrary(Json::parse(bytes, &reason).value_or(QJsonValue()));
        ASSERT_TRUE(raw) << c.fixture;
        QFile file(WorkspaceStore::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before loading so that buffered bytes reach the file; otherwise load() might read
        // it incomplete.
        file.close();

        const WorkspaceLibrary library = WorkspaceStore::load();
        EXPECT_EQ(test::logLines(), c.lines) << c.fixture;
        ASSERT_EQ(library.items.size(), raw->items.size()) << c.fixture;
        for (qsizetype w = 0; w < library.items.size(); ++w) {
            for (qsizetype l = 0; l < library.items[w].screens.size(); ++l) {
                const ScreenLayout& layout = library.items[w].screens[l];
                // Pairs layouts by position, which holds only while load() keeps the number and
                // order of workspaces and screens.
                const ScreenLayout& before = raw->items[w].screens[l];
                const std::string where =
                    std::string(c.fixture) + " " + layout.screenKey.toStdString();
                expectSafe(before.slots, layout, layout.slots, where);
                // An empty backup is expected to be dropped, so its absence is accepted here. A
                // backup that appeared from nowhere would be compared with an empty list and fail
                // on size.
                if (layout.gridBackup)
                    expectSafe(before.gridBackup.value_or(QList<Slot>()), layout,
                               *layout.gridBackup, where + " backup");
                ScreenLayout grid = layout;
                // Run on a copy to show that returning to a grid leaves slots on screen, even
                // where the file's own backup was empty and has been ignored.
                grid.makeGrid();
                EXPECT_FALSE(grid.slots.isEmpty()) << where << ": back to a grid";
                for (const QString& shape :
                     layout.savedShapes.value_or(QMap<QString, QList<Rect>>()).keys()) {
                    ScreenLayout applied = layout;
                    // The result is dereferenced at once, so each saved key in the fixtures must
                    // be a name that GridTemplate recognises.
                    applied.apply(*GridTemplate::fromRaw(shape));
                    EXPECT_FALSE(applied.slots.isEmpty()) << where << " " << shape.toStdString();
                    EXPECT_TRUE(finite(applied)) << where << " " << shape.toStdString();
                }
            }
        }
    }
}
