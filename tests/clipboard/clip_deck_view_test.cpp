// The clip fan's views: which cards the fan shows and how, the search bar,
// the keys, the taps and the chips of the selected card.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "clipboard/clip_card.h"
#include "clipboard/clip_deck_model.h"
#include "clipboard/clip_deck_view.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// Every clip gets its own id, so clips with the same text still differ.
Clip textClip(const QString& text, Clip::Kind kind = Clip::Kind::text) {
    Clip c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.text = text;
    return c;
}

// The number in the text is the clip's position in the list, so a test can tell from a picked text
// which card it was.
QList<Clip> numbered(int count) {
    QList<Clip> out;
    for (int i = 0; i < count; ++i) out.append(textClip(QStringLiteral("clip %1").arg(i)));
    return out;
}

// Keeps the order of the placements, which is the order of drawing: a later entry lies over an
// earlier one.
QList<int> positions(const QList<ClipDeckView::Placement>& cards) {
    QList<int> out;
    for (const auto& c : cards) out.append(c.position);
    return out;
}

// What the view reported through its callbacks. The view only passes on picks, actions and the
// wish to close, so these tests need no pasteboard and no controller.
struct Picked {
    QList<Clip> picks;
    QList<std::pair<Clip, CardAction>> acts;
    int dismissed = 0;
};

// A test fills `clips`, calls make() and then works the view with keys and clicks. The view refers
// to the model, and the model reads `clips` through a function; being declared last, the view is
// destroyed first, while both still exist.
struct ClipDeckViewTest : ::testing::Test {
    sim::SimPlatform platform;
    QList<Clip> clips;
    ClipDeckModel model{[this] { return clips; }};
    Picked seen;
    std::unique_ptr<ClipDeckView> view;

    // Called once the clips are set. The last argument is the number of cards on each side and
    // must agree with the one in visiblePointOf, or the points found there would belong to another
    // fan.
    void make() {
        view = std::make_unique<ClipDeckView>(
            model, QString(), [this](const Clip& c) { seen.picks.append(c); },
            [this](const Clip& c, const CardAction& a) {
                seen.acts.append({c, a});
            },
            [this] { ++seen.dismissed; }, 4);
        view->resize(640, 400);
        view->show();
        view->focusSearch();
    }
    // Keys go to the search field, which has the focus in use. The arrows, Return and Escape must
    // therefore be taken from it before it edits its text.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view->field(), k, mods);
    }
    // Lets the fan come to rest on the selected card.
    void settle() {
        QVariantAnimation& motion = view->fanMotion();
        if (motion.state() == QAbstractAnimation::Running) motion.setCurrentTime(motion.duration());
    }
    // A point inside the card at `position` that no card above it covers.
    QPoint visiblePointOf(int position) {
        // The fan has to be at rest, as the clicks are aimed at final places.
        settle();
        for (const auto& card : ClipDeckView::placements(clips.size(), model.index(), 4)) {
            if (card.position != position) continue;
            // Cards nearer the middle lie on top, so a card to the right of the selected one shows
            // its right edge and one to the left its left edge. The point is 8 inside that edge,
            // at half height; the selected card is covered by none, so either side would do.
            const qreal x = position > model.index() ? ClipCard::width - 8 : 8;
            // From the card's own coordinates to the view's, with its shift and its rotation.
            return view->cardTransform(card).map(QPointF(x, ClipCard::height / 2)).toPoint();
        }
        // No such card in the fan.
        return {};
    }
};

}  // namespace

// With 20 clips and position 9 selected, four on each side gives positions 5 to 13.
TEST(ClipDeckFan, ShowsFourCardsEachSideWithTheOuterOnesFaded) {
    const QList<ClipDeckView::Placement> cards = ClipDeckView::placements(20, 9, 4);
    QList<int> shown = positions(cards);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<int>{5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(cards.last().position, 9) << "the selected card is drawn last, on top";
    EXPECT_TRUE(cards.last().selected);
    for (const auto& c : cards) {
        // The signed distance from the selected card sets everything. Position 7 has d = -2:
        // turned by -14 degrees, moved 84 to the left and 20 down, and fully opaque, since only
        // distance 4 is faded.
        const int d = c.position - 9;
        EXPECT_DOUBLE_EQ(c.opacity, std::abs(d) == 4 ? 0.4 : 1.0) << c.position;
        EXPECT_DOUBLE_EQ(c.rotation, d * 7.0) << c.position;
        EXPECT_EQ(c.offset, QPointF(d * 42.0, std::abs(d) * 10.0)) << c.position;
    }
    // At equal distance the newer card lies over the older one.
    const auto at = [&](int p) { return positions(cards).indexOf(p); };
    EXPECT_GT(at(8), at(10));
    EXPECT_GT(at(10), at(5));

    // The newest clip has nothing to its left, so the fan opens to the right only, drawn from the
    // farthest card to the selected one.
    const QList<ClipDeckView::Placement> first = ClipDeckView::placements(20, 0, 4);
    EXPECT_EQ(positions(first), (QList<int>{4, 3, 2, 1, 0}));
    for (const auto& c : first) {
        EXPECT_GE(c.offset.x(), 0);
        EXPECT_GE(c.rotation, 0);
    }
    EXPECT_TRUE(ClipDeckView::placements(0, 0, 4).isEmpty());
}

TEST(ClipDeckFan, CounterAndFileLines) {
    // Positions count from 0 and are shown from 1; an empty fan shows a bare 0.
    EXPECT_EQ(ClipDeckView::counter(9, 20), QStringLiteral("10 / 20"));
    EXPECT_EQ(ClipDeckView::counter(0, 0), QStringLiteral("0"));
    // A card names five files, so seven leave two to mention and five leave no line at all.
    EXPECT_EQ(ClipCard::moreFiles(7), QStringLiteral("y 2 más"));
    EXPECT_EQ(ClipCard::moreFiles(5), QString());
}

TEST(ClipDeckModelTest, FiltersAndStepsWithinTheItems) {
    QList<Clip> clips = {textClip(QStringLiteral("Hola mundo")),
                         textClip(QStringLiteral("primera\nsegunda")),
                         textClip(QStringLiteral("adiós"))};
    // The model asks for the list again when it needs it. The test relies on this further down,
    // where it replaces and empties `clips` without telling the model.
    ClipDeckModel model([&] { return clips; });
    const auto texts = [&] {
        QStringList out;
        for (const Clip& c : model.items()) out.append(*c.text);
        return out;
    };
    // Spaces and tabs around the query are dropped, but line breaks count: "primera" with a break
    // after it is found only in a text that has one there.
    struct Case {
        const char* why;
        QString query;
        QStringList expected;
    } cases[] = {
        {"blank: all",
         QStringLiteral(" \t "),
         {QStringLiteral("Hola mundo"), QStringLiteral("primera\nsegunda"),
          QStringLiteral("adiós")}},
        {"capitals match lower case", QStringLiteral("  MUNDO "), {QStringLiteral("Hola mundo")}},
        {"a final line break is kept",
         QStringLiteral("primera\n"),
         {QStringLiteral("primera\nsegunda")}},
        {"a line break the text lacks", QStringLiteral("adiós\n"), {}},
    };
    for (const Case& c : cases) {
        model.setQuery(c.query);
        EXPECT_EQ(texts(), c.expected) << c.why;
    }

    model.setQuery(QString());
    clips = numbered(6);
    // Three signals are expected: to 5, to 2 and to 0. The step past the end and the last setIndex
    // leave the value as it was and send none.
    QSignalSpy changes(&model, &ClipDeckModel::indexChanged);
    model.setIndex(5);
    model.step(5);
    EXPECT_EQ(model.index(), 5) << "no wrapping past the last";
    model.setIndex(2);
    model.step(-5);
    EXPECT_EQ(model.index(), 0);
    model.setIndex(0);
    EXPECT_EQ(changes.size(), 3) << "an equal value is silent";
    // With no items there is no last position to stop at, and the index must stay 0 instead of
    // becoming -1.
    clips.clear();
    model.step(1);
    EXPECT_EQ(model.index(), 0);
}

TEST_F(ClipDeckViewTest, KeysMoveSearchPickAndClose) {
    clips = numbered(3);
    // The middle clip doesn't contain "clip", so the search below leaves two cards, and one step
    // right from the first reaches "clip 2".
    clips[1].text = QStringLiteral("el segundo");
    make();
    // Already on the first card: no wrapping to the last.
    key(Qt::Key_Left);
    EXPECT_EQ(model.index(), 0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(model.index(), 2) << "kept on the last";
    EXPECT_TRUE(view->field()->text().isEmpty()) << "the arrows are the fan's";

    QTest::keyClicks(view->field(), QStringLiteral("clip"));
    EXPECT_EQ(model.query(), QStringLiteral("clip"));
    EXPECT_EQ(model.index(), 0) << "typing goes back to the first match";
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    ASSERT_EQ(seen.picks.size(), 1);
    EXPECT_EQ(seen.picks[0].text, QStringLiteral("clip 2"));

    // A query without matches leaves no selected clip, so Return and both Ctrl keys have nothing
    // to act on.
    view->field()->clear();
    QTest::keyClicks(view->field(), QStringLiteral("zzz"));
    key(Qt::Key_Return);
    key(Qt::Key_S, Qt::ControlModifier);
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(seen.picks.size(), 1) << "no item: Return does nothing";
    EXPECT_TRUE(seen.acts.isEmpty());

    // Closes at once, although the field still holds a query.
    key(Qt::Key_Escape);
    EXPECT_EQ(seen.dismissed, 1);
}

TEST_F(ClipDeckViewTest, CtrlKeysActOnTheSelectedClip) {
    clips = {textClip(QStringLiteral("https://ejemplo.es/a"), Clip::Kind::url)};
    make();
    // None of these may act: there is no second action, counting starts at 1, and a further
    // modifier makes it another shortcut.
    key(Qt::Key_2, Qt::ControlModifier);
    key(Qt::Key_0, Qt::ControlModifier);
    key(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(seen.acts.isEmpty()) << "only Ctrl+1 names the one action";
    key(Qt::Key_1, Qt::ControlModifier);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(seen.acts.size(), 2);
    // Ctrl+1 runs the action found in the clip, here opening its link; Ctrl+S is the same for
    // every clip.
    EXPECT_EQ(seen.acts[0].second,
              CardAction::clip(ClipAction::open(QUrl(QStringLiteral("https://ejemplo.es/a")))));
    EXPECT_EQ(seen.acts[1].second, CardAction::lumbra());
}

// A card lays out and searches for actions only the part of a text it can
// show: a link far down a long copy offers nothing, and the card looks the
// same as one holding only that part. The search still reads it all.
TEST_F(ClipDeckViewTest, ALongTextOffersOnlyWhatItsCardShows) {
    QString log;
    // Far more lines than a card shows. The first clip has its link after them all, the second on
    // its second line.
    for (int i = 0; i < 200; ++i) log += QStringLiteral("línea %1 de un registro largo\n").arg(i);
    clips = {textClip(log + QStringLiteral("Informe: https://ejemplo.es/informe")),
             textClip(QStringLiteral("Hola\nInforme: https://ejemplo.es/informe\n") + log)};
    make();
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(seen.acts.isEmpty()) << "the link is past what the card shows";
    key(Qt::Key_Right);
    key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(seen.acts.size(), 1);
    EXPECT_EQ(
        seen.acts[0].second,
        CardAction::clip(ClipAction::open(QUrl(QStringLiteral("https://ejemplo.es/informe")))));

    // Both texts contain this, the first only at its very end, where the card offered no action.
    QTest::keyClicks(view->field(), QStringLiteral("/informe"));
    EXPECT_EQ(model.items().size(), 2) << "the search reads the whole text";

    // The whole text and its visible part are painted in the same way and compared pixel by pixel.
    QImage whole(ClipCard::bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QImage part = whole;
    for (QImage* image : {&whole, &part}) {
        // A new QImage has undefined pixels, which would make the comparison fail by chance.
        image->fill(Qt::transparent);
        QPainter p(image);
        // Both images start from the same clip, so that only the length of the text can make a
        // difference.
        Clip clip = clips[1];
        // The lines a card has room for.
        if (image == &part) clip.text = clip.text->section(u'\n', 0, ClipCard::textLines - 1);
        ClipCard(clip, true, QString()).paint(p, QImage(), 0);
    }
    EXPECT_EQ(whole, part);
}

TEST_F(ClipDeckViewTest, ATapSelectsACardAndASecondTapPicksIt) {
    clips = numbered(5);
    make();
    // The first tap moves the fan, so the point is worked out anew for the second: the card has
    // shifted to the middle by then.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, visiblePointOf(1));
    EXPECT_EQ(model.index(), 1);
    EXPECT_TRUE(seen.picks.isEmpty());
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, visiblePointOf(1));
    ASSERT_EQ(seen.picks.size(), 1);
    EXPECT_EQ(seen.picks[0].text, QStringLiteral("clip 1"));
    // The bottom-left corner of the 640 x 400 view, clear of the cards.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(4, 396));
    EXPECT_EQ(model.index(), 1) << "outside the cards nothing happens";
}

TEST(ClipCardChips, OneActionHasATitleSeveralOnlyIcons) {
    sim::SimPlatform platform;
    Clip one = textClip(QStringLiteral("https://ejemplo.es/a"), Clip::Kind::url);
    // No actions are passed in here, so the card finds them in the clip itself: the link, followed
    // by the Lumbra chip.
    const QList<ClipCard::Chip> single = ClipCard(one, true, QString()).chips();
    ASSERT_EQ(single.size(), 2);
    EXPECT_EQ(single[0].symbol, QStringLiteral("safari"));
    EXPECT_FALSE(single[0].title.isEmpty());
    // The help repeats the title and adds the shortcut after two spaces, so an icon without a
    // title can still be understood.
    EXPECT_EQ(single[0].help, single[0].title + QStringLiteral("  Ctrl+1"));
    EXPECT_EQ(single[1].help, QStringLiteral("Guardar en Lumbra  Ctrl+S"));
    EXPECT_TRUE(single[1].title.isEmpty()) << "the Lumbra chip never has a title";

    // Passed in ready-made, these two take the place of the one the link would give.
    const QList<ClipAction> two = {ClipAction::call(QStringLiteral("612 34 56 78")),
                                   ClipAction::open(QUrl(QStringLiteral("https://a.es")))};
    // The last chip then turns from a button that saves into a mark that it is saved, so there are
    // still three: two actions and the mark.
    one.inLumbra = true;
    const QList<ClipCard::Chip> several = ClipCard(one, true, QString(), two).chips();
    ASSERT_EQ(several.size(), 3);
    EXPECT_TRUE(several[0].title.isEmpty());
    EXPECT_TRUE(several[1].title.isEmpty());
    EXPECT_EQ(several[1].help, two[1].title() + QStringLiteral("  Ctrl+2"));
    EXPECT_EQ(several[2].symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_FALSE(several[2].action) << "the saved mark is no button";
    EXPECT_TRUE(ClipCard(one, false, QString()).chips().isEmpty()) << "only on the selected card";
}
