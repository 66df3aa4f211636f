// Draws the Tesvane logo, icons/cleaner.png: a rounded tile with a drive gauge and a
// sparkle. Run once after changing it: draw_logo resources/icons/cleaner.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    constexpr int kSize = 256;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, kSize, kSize);
    tile.setColorAt(0, QColor("#2F6BFF"));
    tile.setColorAt(1, QColor("#1FC2A7"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 56, 56);

    // The drive gauge: a ring open at the bottom right, where the space was freed.
    QPen ring(QColor(255, 255, 255), 22, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(58, 62, 132, 132), -40 * 16, 260 * 16);

    // A four-pointed sparkle.
    auto sparkle = [&](QPointF centre, double radius) {
        QPainterPath path;
        path.moveTo(centre.x(), centre.y() - radius);
        path.quadTo(centre, QPointF(centre.x() + radius, centre.y()));
        path.quadTo(centre, QPointF(centre.x(), centre.y() + radius));
        path.quadTo(centre, QPointF(centre.x() - radius, centre.y()));
        path.quadTo(centre, QPointF(centre.x(), centre.y() - radius));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(path);
    };
    sparkle(QPointF(178, 178), 40);
    sparkle(QPointF(124, 128), 18);
    painter.end();
    return image.save(argv[1]) ? 0 : 1;
}
