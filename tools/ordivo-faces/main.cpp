// Paints the coach persona's faces, a lion in six moods, as square PNG files:
//   ordivo-faces OUTDIR
// The pictures are committed under resources/Rambel; run this again after a
// change here and commit its output.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>

namespace {

// The features of the face are placed from the centre, but extras() uses absolute positions meant
// for 256 pixels. Another side length means moving those too.
constexpr int kSide = 256;

const QColor kBackdrop(255, 214, 140);
const QColor kMane(196, 104, 38);
const QColor kManeDark(150, 72, 24);
const QColor kFur(244, 186, 102);
const QColor kMuzzle(255, 236, 200);
const QColor kInk(58, 34, 20);
const QColor kNose(92, 52, 40);
// The only one of these colours that is translucent, so that fur and muzzle show through the
// cheeks.
const QColor kBlush(240, 130, 110, 90);

// The table in main() fills this by position, so a field added or moved here has to be added or
// moved in each row there.
struct Mood {
    // Names the output file and also picks the branch in extras(), so the spelling has to agree in
    // both places.
    const char* name;
    // Pupils' offset, in eye radii.
    QPointF gaze;
    // 0 open, 1 shut; the two eyes may differ.
    double leftLid, rightLid;
    // Brows' tilt in degrees (positive: inner end down, a frown) and height.
    double leftBrow, rightBrow, browLift;
    // -1 frown, 0 flat, 1 smile, 2 open laugh.
    double smile;
    // Replaces both eyes by arcs; gaze and lids then have no effect.
    bool happyEyes;
};

QPainterPath mane() {
    // A scalloped ring of locks around the head.
    QPainterPath path;
    // The same centre as in face(), 4 pixels below the middle of the picture.
    const QPointF c(kSide / 2.0, kSide / 2.0 + 4);
    const int locks = 14;
    for (int i = 0; i < locks; ++i) {
        const double a = 2 * M_PI * i / locks;
        // Locks of radius 34 on a ring of 84 reach at most 118 from the centre, which is 250
        // pixels down. That leaves room for the copy that face() draws 4 pixels lower. Neighbours
        // stand about 37 apart and so overlap.
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * 84;
        path.addEllipse(at, 34, 34);
    }
    path.addEllipse(c, 96, 96);
    return path.simplified();
}

void eye(QPainter& p, QPointF at, const Mood& mood, double lid) {
    if (mood.happyEyes) {
        // Shut with joy: an arc bent upwards.
        QPainterPath arc;
        arc.moveTo(at + QPointF(-12, 4));
        // A quadratic curve only goes halfway to its control point: the top of the arc lies 4
        // pixels above the eye's centre, not 12.
        arc.quadTo(at + QPointF(0, -12), at + QPointF(12, 4));
        p.setPen(QPen(kInk, 5.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        return;
    }
    const QRectF white(at.x() - 13, at.y() - 14, 26, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(white);
    p.setBrush(kInk);
    // One unit of gaze moves the pupil 6 pixels. At 0.7 to the side it shifts 4.2, and with its
    // half-width of 8 reaches 12.2, still inside the white's 13.
    const QPointF pupil = at + QPointF(mood.gaze.x() * 6, mood.gaze.y() * 6);
    p.drawEllipse(pupil, 8, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(pupil + QPointF(-3, -4), 2.6, 2.6);
    if (lid > 0) {
        // The upper lid, in fur colour, coming down over the eye.
        QRectF cover = white.adjusted(-3, -3, 3, 0);
        // The 3 pixels make up for the cover starting that far above the white, so the edge stops
        // at the given share of the eye: a lid of 0.35 ends 9.8 pixels below the top of the white.
        // It is drawn last to hide pupil and glint as well.
        cover.setHeight(white.height() * lid + 3);
        p.setBrush(kFur);
        p.drawRect(cover);
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cover.left() + 3, cover.bottom()),
                   QPointF(cover.right() - 3, cover.bottom()));
    }
}

void brow(QPainter& p, QPointF at, double tilt, bool left) {
    p.save();
    p.translate(at);
    // Positive angles turn clockwise on screen, which lowers the right end of a line. That is the
    // inner end of the left brow, so the right brow needs the opposite sign to mirror it. A tilt
    // of 10 lowers the inner end by about 2 pixels.
    p.rotate(left ? tilt : -tilt);
    p.setPen(QPen(kManeDark, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-12, 0), QPointF(12, 0));
    p.restore();
}

void mouth(QPainter& p, QPointF at, double smile) {
    p.setPen(QPen(kInk, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // From 2 upwards the mouth is a filled shape with a tongue; anything below is a single line.
    if (smile >= 2) {
        QPainterPath open;
        open.moveTo(at + QPointF(-20, 0));
        open.quadTo(at + QPointF(0, 34), at + QPointF(20, 0));
        open.closeSubpath();
        p.setBrush(QColor(150, 50, 50));
        p.drawPath(open);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 120, 120));
        p.drawEllipse(at + QPointF(0, 14), 9, 5);
        return;
    }
    QPainterPath line;
    line.moveTo(at + QPointF(-16, 0));
    line.quadTo(at + QPointF(0, 14 * smile), at + QPointF(16, -2 * (smile < 0)));
    p.drawPath(line);
}

QImage face(const Mood& mood) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kSide / 2.0, kSide / 2.0 + 4);

    p.setPen(Qt::NoPen);
    p.setBrush(kManeDark);
    // The same outline in a darker colour, 4 pixels lower and painted first, leaves a shaded rim
    // under the mane.
    p.drawPath(mane().translated(0, 4));
    p.setBrush(kMane);
    p.drawPath(mane());
    // Ears, then the head.
    for (int side : {-1, 1}) {
        p.setBrush(kFur);
        // The ears are painted before the head, which then covers their inner edge: they sit about
        // 78 from the centre with a radius of 20, and the head reaches about 71.
        p.drawEllipse(c + QPointF(side * 52, -58), 20, 20);
        p.setBrush(kMuzzle);
        p.drawEllipse(c + QPointF(side * 52, -58), 10, 10);
    }
    p.setBrush(kFur);
    p.drawEllipse(c, 72, 70);
    // Muzzle and cheeks.
    p.setBrush(kMuzzle);
    p.drawEllipse(c + QPointF(-17, 30), 25, 20);
    p.drawEllipse(c + QPointF(17, 30), 25, 20);
    p.setBrush(kBlush);
    p.drawEllipse(c + QPointF(-46, 20), 11, 7);
    p.drawEllipse(c + QPointF(46, 20), 11, 7);

    eye(p, c + QPointF(-28, -10), mood, mood.leftLid);
    eye(p, c + QPointF(28, -10), mood, mood.rightLid);
    // y grows downwards, so a positive lift raises the brows; the -2 of "focus" brings them closer
    // to the eyes.
    brow(p, c + QPointF(-28, -34 - mood.browLift), mood.leftBrow, true);
    brow(p, c + QPointF(28, -34 - mood.browLift), mood.rightBrow, false);

    // Nose.
    QPainterPath nose;
    nose.moveTo(c + QPointF(-13, 14));
    nose.lineTo(c + QPointF(13, 14));
    nose.quadTo(c + QPointF(0, 32), c + QPointF(-13, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(kNose);
    p.drawPath(nose);
    mouth(p, c + QPointF(0, 44), mood.smile);
    return image;
}

// What sets a mood apart besides the face: a spark, dots, confetti, a laptop.
void extras(QPainter& p, const QString& name) {
    p.setRenderHint(QPainter::Antialiasing);
    // The names are those of the table in main(). A mood without a branch, such as "focus" or
    // "suspicious", keeps the bare face.
    if (name == QLatin1String("idea")) {
        p.setPen(QPen(QColor(255, 250, 190), 6, Qt::SolidLine, Qt::RoundCap));
        const QPointF at(206, 50);
        for (int i = 0; i < 8; ++i) {
            const double a = 2 * M_PI * i / 8;
            p.drawLine(at + QPointF(std::cos(a), std::sin(a)) * 10,
                       at + QPointF(std::cos(a), std::sin(a)) * 22);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 244, 120));
        p.drawEllipse(at, 9, 9);
    } else if (name == QLatin1String("thinking")) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dots rise to the right and grow: radii 7, 8 and 9 at (176, 40), (198, 34) and (220,
        // 28).
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(176 + i * 22, 40 - i * 6), 7 + i, 7 + i);
    } else if (name == QLatin1String("celebrating")) {
        const QColor colors[] = {QColor(90, 180, 255), QColor(255, 90, 140), QColor(120, 220, 120),
                                 QColor(255, 240, 90)};
        const QPointF at[] = {{34, 40}, {60, 22}, {200, 28}, {226, 56}, {22, 90}, {236, 104}};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            // Four colours for six pieces, so the last two take the first two colours again.
            p.setBrush(colors[i % 4]);
            // Shift and rotation add up on the painter; without the restore each piece would be
            // placed relative to the one before.
            p.save();
            p.translate(at[i]);
            p.rotate(30 * i);
            p.drawRoundedRect(QRectF(-7, -3.5, 14, 7), 2, 2);
            p.restore();
        }
    } else if (name == QLatin1String("working")) {
        // The lid of a laptop in front of the chin.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 76, 90));
        // Centred on x 128 and running to y 260, past the lower edge of the picture, so the bottom
        // of the lid is cut off.
        p.drawRoundedRect(QRectF(70, 200, 116, 60), 8, 8);
        p.setBrush(QColor(230, 235, 245));
        p.drawEllipse(QPointF(128, 228), 6, 6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is constructed, because that takes the options Qt knows out of
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ordivo-faces OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const Mood moods[] = {
        {"idea", {0.2, -0.5}, 0, 0, -10, -10, 8, 1, false},
        {"thinking", {-0.6, -0.6}, 0.15, 0.15, -14, 6, 4, 0, false},
        {"focus", {0, 0}, 0.35, 0.35, 10, 10, -2, 0.6, false},
        {"suspicious", {0.7, 0}, 0.55, 0.2, 14, -8, 0, -0.3, false},
        {"working", {0, 0.7}, 0.25, 0.25, 4, 4, 0, 0.3, false},
        {"celebrating", {0, 0}, 0, 0, -12, -12, 8, 2, true},
    };
    for (const Mood& mood : moods) {
        QImage image = face(mood);
        QPainter p(&image);
        extras(p, QString::fromLatin1(mood.name));
        // The painter has to be finished with the image before it is saved.
        p.end();
        const QString path = out + QStringLiteral("/face-") + QString::fromLatin1(mood.name) +
                             QStringLiteral(".png");
        // The first file that fails ends the run with 1, while those already written stay. A wrong
        // call ends with 2.
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
