// Draws the pictures of the manager window: the favicon and the device in
// three situations (running, USB link, starting) for the Zu and PELKO models.
// Built and run by make_artwork.sh; the PNG files land in ui/images.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

namespace {

// Situation picks the screen drawn by drawScreen and the status light's colour; Model picks the
// case and the name and colour on the start screen.
enum class Situation { Run, Usb, Start };
enum class Model { Zu, Pelko };

// Every device picture fills the picture label of the window exactly.
const QSize pictureSize(301, 191);

// Point sizes are fractional, so sizes derived from the screen's height, such as the speed sign's
// text, keep their scale.
QFont artFont(qreal pointSize, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// All positions are fractions of r. In the Zu screen r is (56, 36, 156, 98), so the horizon sits
// at 36 + 98 × 0.42 = 77.16.
void drawRunScreen(QPainter &p, const QRectF &r)
{
    // Sky and fields.
    const qreal horizon = r.top() + r.height() * 0.42;
    QLinearGradient sky(r.topLeft(), QPointF(r.left(), horizon));
    sky.setColorAt(0, QColor(70, 140, 215));
    sky.setColorAt(1, QColor(185, 220, 245));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), horizon - r.top()), sky);
    QLinearGradient grass(QPointF(r.left(), horizon), r.bottomLeft());
    grass.setColorAt(0, QColor(120, 170, 80));
    grass.setColorAt(1, QColor(60, 120, 45));
    p.fillRect(QRectF(r.left(), horizon, r.width(), r.bottom() - horizon), grass);

    // The road runs from the bottom edge to a vanishing point on the horizon.
    const QPointF vanish(r.center().x(), horizon);
    // A trapezoid 8 px wide at the vanishing point, inset 8% of the width at the bottom edge:
    // 12.48 px in the Zu screen.
    QPolygonF road;
    road << QPointF(vanish.x() - 4, horizon) << QPointF(vanish.x() + 4, horizon)
         << QPointF(r.right() - r.width() * 0.08, r.bottom())
         << QPointF(r.left() + r.width() * 0.08, r.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 84, 90));
    p.drawPolygon(road);
    p.setPen(QPen(QColor(235, 235, 235), 1.4));
    p.drawLine(QPointF(vanish.x() - 4, horizon), QPointF(r.left() + r.width() * 0.08, r.bottom()));
    p.drawLine(QPointF(vanish.x() + 4, horizon), QPointF(r.right() - r.width() * 0.08, r.bottom()));

    // Centre dashes grow as they come closer.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal depth = r.bottom() - horizon;
    // Each t places a dash at that fraction of the way from horizon to bottom; length and width
    // grow with t. Zu screen, t = 0.85: depth 134 − 77.16 = 56.84, len = 56.84 × 0.08 × 1.25 ≈
    // 5.68, w = 0.6 + 2.04 = 2.64.
    for (qreal t : {0.12, 0.30, 0.55, 0.85}) {
        const qreal y = horizon + depth * t;
        const qreal len = depth * 0.08 * (0.4 + t);
        const qreal w = 0.6 + 2.4 * t;
        p.drawRect(QRectF(vanish.x() - w / 2, y, w, len));
    }

    // Speed limit sign in the upper right corner.
    const qreal sign = r.height() * 0.30;
    const QRectF signRect(r.right() - sign - 6, r.top() + 6, sign, sign);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(205, 30, 30), sign * 0.13));
    // The circle is inset by 7% of the side while half the 13% pen is 6.5%, so the red ring stays
    // inside signRect.
    p.drawEllipse(signRect.adjusted(sign * 0.07, sign * 0.07, -sign * 0.07, -sign * 0.07));
    p.setPen(Qt::black);
    p.setFont(artFont(sign * 0.24, true));
    p.drawText(signRect, Qt::AlignCenter, QStringLiteral("90"));

    // Current speed in a dark box at the lower left.
    const QRectF speedBox(r.left() + 6, r.bottom() - 30, 58, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(speedBox, 4, 4);
    p.setPen(Qt::white);
    p.setFont(artFont(10, true));
    // The speed keeps 20 px clear on the right, where the unit sits, right-aligned 3 px in and 4
    // px above the box's bottom.
    p.drawText(speedBox.adjusted(4, 0, -20, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("87"));
    p.setFont(artFont(5.5));
    p.drawText(speedBox.adjusted(0, 0, -3, -4), Qt::AlignBottom | Qt::AlignRight, QStringLiteral("km/h"));

    // A small status line: satellite fix.
    p.setBrush(QColor(60, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.left() + 9, r.top() + 9), 3, 3);
    p.setPen(QColor(20, 40, 70));
    p.setFont(artFont(5.5, true));
    p.drawText(QPointF(r.left() + 15, r.top() + 12), QStringLiteral("GPS"));
}

// base is the bottom centre of the symbol and size its full height; every offset is a fraction of
// size, so the trident scales as one piece.
void drawUsbSymbol(QPainter &p, const QPointF &base, qreal size)
{
    // Trident: a stem with an arrow head, a round branch and a square branch.
    const qreal top = base.y() - size;
    QPen pen(Qt::white, size * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::white);
    p.drawLine(QPointF(base.x(), base.y() - size * 0.12), QPointF(base.x(), top + size * 0.16));
    QPolygonF head;
    head << QPointF(base.x(), top) << QPointF(base.x() - size * 0.11, top + size * 0.18)
         << QPointF(base.x() + size * 0.11, top + size * 0.18);
    p.drawPolygon(head);
    p.drawEllipse(QPointF(base.x(), base.y() - size * 0.06), size * 0.09, size * 0.09);

    p.setBrush(Qt::NoBrush);
    const QPointF leftJoin(base.x(), base.y() - size * 0.38);
    const QPointF leftEnd(base.x() - size * 0.28, base.y() - size * 0.56);
    p.drawPolyline(QPolygonF() << leftJoin << QPointF(leftEnd.x(), leftJoin.y() - size * 0.1) << leftEnd);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(leftEnd.x(), leftEnd.y() - size * 0.06), size * 0.075, size * 0.075);

    p.setBrush(Qt::NoBrush);
    const QPointF rightJoin(base.x(), base.y() - size * 0.28);
    const QPointF rightEnd(base.x() + size * 0.26, base.y() - size * 0.50);
    p.drawPolyline(QPolygonF() << rightJoin << QPointF(rightEnd.x(), rightJoin.y() - size * 0.1) << rightEnd);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(rightEnd.x() - size * 0.07, rightEnd.y() - size * 0.16, size * 0.14, size * 0.14));
}

void drawUsbScreen(QPainter &p, const QRectF &r)
{
    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0, QColor(20, 60, 130));
    bg.setColorAt(1, QColor(8, 25, 60));
    p.fillRect(r, bg);

    // The symbol's base sits at 55% of the height and it rises 46% of it. In the Zu screen: base
    // 36 + 53.9 = 89.9, top about 44.8.
    drawUsbSymbol(p, QPointF(r.center().x(), r.top() + r.height() * 0.55), r.height() * 0.46);

    p.setPen(Qt::white);
    // The screen's width picks the size: the Zu screen (156 wide) gets 7.5 points, the PELKO
    // screen (188 wide) gets 8.
    p.setFont(artFont(r.width() > 175 ? 8 : 7.5, true));
    // The caption band starts at 60% of the height and wraps if the line is wider than the screen
    // less 8 px.
    const QRectF textRect(r.left() + 4, r.top() + r.height() * 0.60, r.width() - 8, r.height() * 0.38);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Communication usb établie"));
}

void drawStartScreen(QPainter &p, const QRectF &r, Model model)
{
    // Dark grey at the centre fading to near black at 70% of the width from it.
    QRadialGradient bg(r.center(), r.width() * 0.7);
    bg.setColorAt(0, QColor(45, 48, 55));
    bg.setColorAt(1, QColor(5, 5, 8));
    p.fillRect(r, bg);

    p.setPen(QColor(170, 175, 185));
    p.setFont(artFont(6, true));
    p.drawText(QRectF(r.left(), r.top() + 10, r.width(), 12), Qt::AlignCenter, QStringLiteral("QUORVEL"));

    p.setPen(model == Model::Zu ? QColor(110, 180, 255) : QColor(255, 150, 60));
    // The Zu name is larger (22 points) and italic; PELKO is 16 points and upright, being longer.
    p.setFont(artFont(model == Model::Zu ? 22 : 16, true, model == Model::Zu));
    p.drawText(QRectF(r.left(), r.top() + 20, r.width(), r.height() * 0.42), Qt::AlignCenter,
               model == Model::Zu ? QStringLiteral("Zu") : QStringLiteral("PELKO"));

    // Boot progress: a frame partly filled.
    const QRectF bar(r.left() + r.width() * 0.15, r.bottom() - 34, r.width() * 0.70, 8);
    p.setPen(QPen(QColor(150, 150, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bar, 3, 3);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, QColor(120, 230, 120));
    fill.setColorAt(1, QColor(40, 150, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The fill sits 1.5 px inside the frame and covers 62% of its inner width: in the Zu screen
    // (109.2 − 3) × 0.62 ≈ 65.8 px.
    p.drawRoundedRect(QRectF(bar.left() + 1.5, bar.top() + 1.5, (bar.width() - 3) * 0.62, bar.height() - 3), 2, 2);

    p.setPen(QColor(200, 200, 205));
    p.setFont(artFont(6));
    p.drawText(QRectF(r.left(), bar.bottom() + 4, r.width(), 12), Qt::AlignCenter, QStringLiteral("Démarrage…"));
}

void drawScreen(QPainter &p, const QRectF &r, Situation situation, Model model)
{
    // Saving first lets the clip keep each screen's drawing inside r, and restore then undoes the
    // clip, pen, brush and font before the case is drawn further.
    p.save();
    p.setClipRect(r);
    switch (situation) {
    case Situation::Run: drawRunScreen(p, r); break;
    case Situation::Usb: drawUsbScreen(p, r); break;
    case Situation::Start: drawStartScreen(p, r, model); break;
    }
    // A faint reflection across the glass.
    QPainterPath glare;
    // A quadrilateral from the top left corner to 55% of the top edge, slanting to 25% of the
    // bottom edge, filled white at alpha 18 over the whole screen.
    glare.moveTo(r.topLeft());
    glare.lineTo(r.left() + r.width() * 0.55, r.top());
    glare.lineTo(r.left() + r.width() * 0.25, r.bottom());
    glare.lineTo(r.left(), r.bottom());
    glare.closeSubpath();
    p.fillPath(glare, QColor(255, 255, 255, 18));
    p.restore();
}

void drawShadow(QPainter &p, const QRectF &ellipse)
{
    // A radial gradient is round, so a circle is drawn and squashed vertically into the wanted
    // ellipse.
    QRadialGradient shadow(ellipse.center(), ellipse.width() / 2);
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    // Translating to the centre, scaling, then translating back scales about the centre rather
    // than the origin. Zu, 190 × 20: factor 20/190 ≈ 0.105 turns the radius-95 circle into 95 ×
    // 10.
    p.translate(ellipse.center());
    p.scale(1.0, ellipse.height() / ellipse.width());
    p.translate(-ellipse.center());
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(ellipse.center(), ellipse.width() / 2, ellipse.width() / 2);
    p.restore();
}

// Zu: a rounded slate-blue box, screen on the left, two round keys on the right.
void drawZu(QPainter &p, Situation situation)
{
    // Drawn first so the case covers its upper half: the body ends at y 166 and the shadow spans
    // 164 to 184.
    drawShadow(p, QRectF(56, 164, 190, 20));

    // Windscreen mount.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 58, 64));
    p.drawRoundedRect(QRectF(138, 2, 26, 18), 4, 4);
    p.setBrush(QColor(85, 88, 95));
    p.drawEllipse(QPointF(151, 9), 7, 5);

    // Coordinates here are absolute inside the 301 × 191 picture.
    const QRectF body(34, 14, 233, 152);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(70, 98, 140));
    shell.setColorAt(0.5, QColor(44, 64, 98));
    shell.setColorAt(1, QColor(26, 38, 62));
    p.setPen(QPen(QColor(18, 26, 44), 1.5));
    p.setBrush(shell);
    p.drawRoundedRect(body, 28, 28);
    // Highlight along the upper edge.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(3, 3, -3, -3), 25, 25);

    const QRectF bezel(50, 30, 168, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 14, 18));
    p.drawRoundedRect(bezel, 8, 8);
    // The screen is the bezel inset 6 px each side, giving (56, 36, 156, 98).
    drawScreen(p, bezel.adjusted(6, 6, -6, -6), situation, Model::Zu);

    // Status light: green when running, blue on the USB link, amber while starting.
    const QColor led = situation == Situation::Run ? QColor(70, 230, 100)
                     : situation == Situation::Usb ? QColor(80, 170, 255)
                                                   : QColor(255, 180, 40);
    // The gradient's radius of 7 exceeds the light's 4.5, so only its lighter inner part shows.
    QRadialGradient glow(QPointF(242, 38), 7);
    glow.setColorAt(0, led.lighter(140));
    glow.setColorAt(1, led.darker(160));
    p.setBrush(glow);
    p.drawEllipse(QPointF(242, 38), 4.5, 4.5);

    for (qreal y : {74.0, 110.0}) {
        // The gradient centre is 3 px above each key's centre, lighting it from above.
        QRadialGradient key(QPointF(239, y - 3), 14);
        key.setColorAt(0, QColor(120, 130, 145));
        key.setColorAt(1, QColor(40, 44, 52));
        p.setPen(QPen(QColor(15, 18, 25), 1.2));
        p.setBrush(key);
        p.drawEllipse(QPointF(242, y), 12, 12);
    }
    // A plus on the upper key (y 74) and a minus on the lower one (y 110).
    p.setPen(QPen(QColor(220, 225, 235), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(237, 74), QPointF(247, 74));
    p.drawLine(QPointF(242, 69), QPointF(242, 79));
    p.drawLine(QPointF(237, 110), QPointF(247, 110));

    p.setPen(Qt::white);
    p.setFont(artFont(13, true, true));
    p.drawText(QRectF(56, 141, 60, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zu"));
    p.setPen(QColor(180, 195, 220));
    p.setFont(artFont(6, true));
    p.drawText(QRectF(150, 141, 100, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("QUORVEL"));
}

// An octagon cutting each corner of r by c along both edges; c above half the shorter side would
// make edges cross.
QPolygonF chamfered(const QRectF &r, qreal c)
{
    QPolygonF poly;
    poly << QPointF(r.left() + c, r.top()) << QPointF(r.right() - c, r.top())
         << QPointF(r.right(), r.top() + c) << QPointF(r.right(), r.bottom() - c)
         << QPointF(r.right() - c, r.bottom()) << QPointF(r.left() + c, r.bottom())
         << QPointF(r.left(), r.bottom() - c) << QPointF(r.left(), r.top() + c);
    return poly;
}

// PELKO: a wider orange box with cut corners, square keys and a name strip.
void drawPelko(QPainter &p, Situation situation)
{
    drawShadow(p, QRectF(30, 166, 240, 20));

    const QRectF body(14, 12, 273, 160);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(250, 140, 60));
    shell.setColorAt(0.55, QColor(222, 100, 28));
    shell.setColorAt(1, QColor(160, 62, 12));
    p.setPen(QPen(QColor(110, 40, 5), 1.5));
    p.setBrush(shell);
    p.drawPolygon(chamfered(body, 20));

    // Dark front panel.
    const QRectF panel = body.adjusted(10, 10, -10, -30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawPolygon(chamfered(panel, 12));
    // The screen is 188 wide from x 34, ending at 222; the keys start at 277 − 42 = 235, leaving a
    // 13 px gap.
    drawScreen(p, QRectF(panel.left() + 10, panel.top() + 8, 188, panel.height() - 16), situation, Model::Pelko);

    // Three square keys beside the screen.
    const qreal keyX = panel.right() - 42;
    // Rows 34 apart with keys 26 high leave 8 px gaps: tops at 34, 68 and 102, the last key ending
    // at 128, above the panel's bottom at 142.
    const QList<qreal> keyRows {panel.top() + 12, panel.top() + 46, panel.top() + 80};
    for (qreal y : keyRows) {
        QLinearGradient key(QPointF(keyX, y), QPointF(keyX, y + 26));
        key.setColorAt(0, QColor(95, 98, 105));
        key.setColorAt(1, QColor(45, 47, 52));
        p.setPen(QPen(QColor(10, 10, 12), 1));
        p.setBrush(key);
        p.drawRoundedRect(QRectF(keyX, y, 32, 26), 3, 3);
    }
    p.setPen(QPen(QColor(235, 235, 235), 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal cx = keyX + 16;
    p.drawLine(QPointF(cx - 6, keyRows[0] + 13), QPointF(cx + 6, keyRows[0] + 13));
    p.drawLine(QPointF(cx, keyRows[0] + 7), QPointF(cx, keyRows[0] + 19));
    p.drawLine(QPointF(cx - 6, keyRows[1] + 13), QPointF(cx + 6, keyRows[1] + 13));
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(cx - 6, keyRows[2] + 13 + i * 4), QPointF(cx + 6, keyRows[2] + 13 + i * 4));

    // Name strip along the bottom of the case.
    p.setPen(Qt::white);
    p.setFont(artFont(12, true));
    p.drawText(QRectF(body.left() + 24, body.bottom() - 28, 120, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("PELKO"));
    p.setPen(QColor(255, 225, 200));
    p.setFont(artFont(6, true));
    p.drawText(QRectF(body.right() - 130, body.bottom() - 28, 106, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("QUORVEL"));

    // Status light on the strip.
    const QColor led = situation == Situation::Run ? QColor(70, 230, 100)
                     : situation == Situation::Usb ? QColor(80, 170, 255)
                                                   : QColor(255, 230, 60);
    p.setPen(QPen(QColor(90, 30, 0), 1));
    p.setBrush(led);
    p.drawEllipse(QPointF(body.center().x() + 8, body.bottom() - 16), 4, 4);
}

QImage devicePicture(Model model, Situation situation)
{
    // Premultiplied ARGB filled transparent, so only drawn pixels are opaque in the PNG and the
    // shadow stays translucent.
    QImage image(pictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (model == Model::Zu)
        drawZu(p, situation);
    else
        drawPelko(p, situation);
    return image;
}

QImage favicon()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The tile leaves a 2 px margin in the 64 × 64 image.
    const QRectF tile(2, 2, 60, 60);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0, QColor(60, 100, 160));
    bg.setColorAt(1, QColor(20, 40, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(tile, 13, 13);

    // A road running to the horizon, with an orange centre line.
    QPolygonF road;
    road << QPointF(29, 16) << QPointF(35, 16) << QPointF(54, 58) << QPointF(10, 58);
    p.setBrush(QColor(235, 238, 242));
    p.drawPolygon(road);
    p.setBrush(QColor(40, 60, 95));
    // The darker inner polygon drawn over the light one leaves only light edges, as road borders;
    // the three dashes below grow toward the bottom.
    QPolygonF inner;
    inner << QPointF(30.5, 19) << QPointF(33.5, 19) << QPointF(49, 56) << QPointF(15, 56);
    p.drawPolygon(inner);
    p.setBrush(QColor(255, 140, 20));
    p.drawRect(QRectF(31.4, 23, 1.2, 5));
    p.drawRect(QRectF(31.0, 33, 2.0, 7));
    p.drawRect(QRectF(30.4, 45, 3.2, 10));
    return image;
}

// A failure is reported on stderr with the path and returned, so the caller can carry on with the
// other pictures.
bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument, when given, is the output folder; otherwise the current directory.
    // mkpath creates it, and the program exits with 1 if it cannot.
    QDir dir(args.size() > 1 ? args.at(1) : QStringLiteral("."));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;

    bool ok = save(favicon(), dir, QStringLiteral("favicon.png"));
    const struct { Model model; const char *name; } models[] = {{Model::Zu, "zu"}, {Model::Pelko, "pelko"}};
    const struct { Situation situation; const char *name; } situations[] = {
        {Situation::Run, "run"}, {Situation::Usb, "usb"}, {Situation::Start, "start"}};
    for (const auto &m : models) {
        for (const auto &s : situations) {
            const QString name = QLatin1String(m.name) + QLatin1Char('_') + QLatin1String(s.name)
                + QLatin1String(".png");
            // save is called before && ok so that each picture is still attempted after a failure;
            // seven files in all, named like zu_run.png.
            ok = save(devicePicture(m.model, s.situation), dir, name) && ok;
        }
    }
    return ok ? 0 : 1;
}
