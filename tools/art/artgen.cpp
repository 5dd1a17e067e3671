// Draws the program's pictures, cursor and found sound, and checks its skin.
//
//   artgen draw OUTDIR           every picture and the sound into OUTDIR/images and OUTDIR/folder
//   artgen check-style FILE      exit 1 when Qt cannot parse the style sheet FILE
//   artgen preview-style FILE PNG  a sample of the program's windows drawn in that skin
//   artgen check-sound FILE      exit 1 when QSoundEffect cannot load FILE
//
// Everything random comes from a seeded generator of our own, so a run makes the same files
// again on the same Qt and fonts.

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- small helpers ---------------------------------------------------------------------------

// xorshift32: the same sequence on every platform (std:: distributions are not).
class Rng
{
public:
    // Xorshift maps a state of zero to zero for good, so a seed of 0 is replaced by 1. From any
    // other seed the state cannot become zero, because each shift-and-xor step can be undone.
    explicit Rng(uint32_t seed) : m_state(seed ? seed : 1u) {}
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // The state runs from 1 to 4294967295, so dividing by 2 to the 32nd gives a value strictly
    // between 0 and 1.
    double uniform() { return next() / 4294967296.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Gives 0 to n - 1 by remainder. n must be positive, as zero would divide by zero.
    int pick(int n) { return int(next() % uint32_t(n)); }

private:
    uint32_t m_state;
};

// A fresh QImage holds undefined pixels, so the fill is needed even for a transparent canvas. The
// premultiplied format matters to the blur: averaging premultiplied channels keeps the colour of
// transparent neighbours from bleeding into the edges.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// One horizontal and one vertical running-sum pass; three rounds approach a Gaussian.
void boxBlurPass(QImage &img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    // One scratch buffer serves both directions, so it is as long as the longer side.
    std::vector<uint32_t> line(std::max(w, h));
    // `at` returns a reference to pixel i of a row or a column, so the same code does both. The
    // line is copied out first because the results are written over the source, and the running
    // sum must still read the old values.
    auto blurLine = [&](auto at, int n) {
        for (int i = 0; i < n; ++i)
            line[i] = at(i);
        const int span = 2 * radius + 1;
        for (int c = 0; c < 4; ++c) {
            const int shift = c * 8;
            // Indexes past either end are clamped, which repeats the edge pixel. The window
            // therefore holds `span` samples everywhere, and the borders do not fade towards black
            // or transparent.
            auto ch = [&](int i) { return int((line[std::clamp(i, 0, n - 1)] >> shift) & 0xff); };
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += ch(i);
            for (int i = 0; i < n; ++i) {
                uint32_t &px = at(i);
                // Only this channel's byte is cleared and replaced. Adding span / 2 rounds to the
                // nearest value: with radius 1 and samples 10, 11, 11 the sum is 32, and (32 + 1)
                // / 3 gives 11 where plain division would give 10.
                px = (px & ~(0xffu << shift)) | (uint32_t((sum + span / 2) / span) << shift);
                // Slides the window one pixel on by adding the sample that enters and dropping the
                // one that leaves. The cost per pixel thus does not grow with the radius.
                sum += ch(i + radius + 1) - ch(i - radius);
            }
        }
    };
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        blurLine([row](int i) -> uint32_t & { return row[i]; }, w);
    }
    // The columns read what the row pass has just written, and together the two passes make a
    // square box blur. They must not run on separate copies of the image.
    for (int x = 0; x < w; ++x) {
        blurLine([&img, x](int i) -> uint32_t & {
            return reinterpret_cast<uint32_t *>(img.scanLine(i))[x];
        }, h);
    }
}

// Each round spreads a pixel by `radius` on every side, so the reach is radius times rounds: a
// radius of 3 with the default three rounds touches pixels up to 9 away. A picture drawn for
// blurring needs that much margin or it is cut off at the edge.
void blur(QImage &img, int radius, int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        boxBlurPass(img, radius);
}

// Film-like grain, so a blurred picture does not look airbrushed.
void addGrain(QImage &img, int amount, uint32_t seed)
{
    Rng rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // One offset is shared by red, green and blue, so the grain changes brightness and
            // leaves the hue nearly alone.
            const int d = int(rng.range(-amount, amount + 1));
            const QRgb p = row[x];
            const int a = qAlpha(p);
            // The clamp stops at alpha and not at 255, because in a premultiplied pixel no colour
            // may exceed its alpha. A fully transparent pixel therefore stays all zero.
            row[x] = qRgba(std::clamp(qRed(p) + d, 0, a), std::clamp(qGreen(p) + d, 0, a),
                           std::clamp(qBlue(p) + d, 0, a), a);
        }
    }
}

// Draws at `scale` times the size and averages down: clean edges on tiny icons.
QImage supersampled(int w, int h, int scale, const std::function<void(QPainter &)> &draw)
{
    // The callback draws in units of the final size, since the painter is already scaled. At scale
    // 4 a 48 x 48 icon is painted on 192 x 192 pixels, and sixteen of them are averaged into each
    // final pixel.
    QImage big = canvas(w * scale, h * scale);
    {
        // The inner block ends the painter before the image is scaled, so all drawing is finished
        // by then.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- palette reduction (median cut over straight RGBA) ----------------------------------------

QImage toPalette(const QImage &source, int maxColours = 256)
{
    // Colour table entries are straight RGBA, so the premultiplied drawing is converted before its
    // colours are counted.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        // Fully transparent pixels are all counted as colour 0, so they share one entry. The last
        // loop of this method uses the same rule for its lookup, and the two must stay alike or
        // pixels would miss their index.
        for (int x = 0; x < img.width(); ++x)
            ++counts[qAlpha(row[x]) == 0 ? 0u : row[x]];
    }
    struct Entry { QRgb colour; int count; };
    std::vector<Entry> entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.push_back({it.key(), it.value()});
    // A QHash has no dependable iteration order, and it can differ from run to run. Sorting by
    // colour value gives the splitting below the same start every time, which keeps the output
    // files repeatable.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.colour < b.colour; });

    auto channel = [](QRgb c, int k) {
        switch (k) {
        case 0: return qRed(c);
        case 1: return qGreen(c);
        case 2: return qBlue(c);
        default: return qAlpha(c);
        }
    };
    // A box is a half-open range of `entries`. The boxes always cover all entries without overlap,
    // since a split cuts one range in two and sorting moves entries only inside their own range.
    struct Box { size_t begin, end; };
    std::vector<Box> boxes{{0, entries.size()}};
    // Finds the channel in which the box's colours lie furthest apart and returns that distance.
    // Alpha counts double, so an alpha range of 100 scores 200 and beats a red range of 150. On a
    // tie the earlier channel stays, because the comparison is strict.
    auto widest = [&](const Box &b, int &bestChannel) {
        int best = -1;
        for (int k = 0; k < 4; ++k) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(entries[i].colour, k));
                hi = std::max(hi, channel(entries[i].colour, k));
            }
            const int spread = (hi - lo) * (k == 3 ? 2 : 1);  // edges need their alpha steps
            if (spread > best) {
                best = spread;
                bestChannel = k;
            }
        }
        return best;
    };
    // Each round splits one box, so the table grows by one colour until it is full or nothing is
    // left to split. maxColours must not exceed 256, because the pixels are stored as one-byte
    // indexes.
    while (int(boxes.size()) < maxColours) {
        int chosen = -1, chosenChannel = 0;
        long chosenScore = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            int k = 0;
            const int spread = widest(boxes[b], k);
            long pixels = 0;
            for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
                pixels += entries[i].count;
            // The score weighs colour spread against the square root of the pixel count, so a
            // large area counts for more without drowning small details. A spread of 100 over 400
            // pixels scores 100 x 21 = 2100, while a spread of 30 over 10000 pixels scores 30 x
            // 101 = 3030 and is split first.
            const long score = long(spread) * long(std::sqrt(double(pixels)) + 1);
            if (spread > 0 && score > chosenScore) {
                chosenScore = score;
                chosen = int(b);
                chosenChannel = k;
            }
        }
        // No box holds two different colours any more, so the picture has fewer colours than the
        // limit and each keeps its own table entry.
        if (chosen < 0)
            break;
        // Taken as a copy, because the chosen slot is overwritten below and push_back may move the
        // vector's storage.
        Box box = boxes[chosen];
        std::sort(entries.begin() + box.begin, entries.begin() + box.end, [&](const Entry &a, const Entry &b) {
            return channel(a.colour, chosenChannel) < channel(b.colour, chosenChannel);
        });
        long total = 0, half = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += entries[i].count;
        size_t cut = box.begin + 1;
        // Cuts where half of the pixels, not half of the colours, have been passed. With counts 5,
        // 1, 1, 1 the total is 8 and the first entry already gives 5 x 2 >= 8, so the cut falls
        // after it. Stopping before the last entry leaves at least one colour on each side.
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            half += entries[i].count;
            cut = i + 1;
            if (half * 2 >= total)
                break;
        }
        boxes[chosen] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }

    QVector<QRgb> table;
    QHash<QRgb, int> index;
    for (const Box &b : boxes) {
        // Colour is weighted by pixel count times alpha, alpha by pixel count alone, so faint edge
        // pixels hardly tint the mean. One pixel of red 200 at alpha 255 and one of red 0 at alpha
        // 1 average to red 199 and alpha 128. The floor of 1 keeps the colour divisor above zero
        // for transparent pixels.
        double r = 0, g = 0, bl = 0, a = 0, n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            const QRgb c = entries[i].colour;
            const double wgt = entries[i].count * std::max(1, qAlpha(c));
            r += qRed(c) * wgt;
            g += qGreen(c) * wgt;
            bl += qBlue(c) * wgt;
            n += wgt;
            a += qAlpha(c) * double(entries[i].count);
        }
        long pixels = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            pixels += entries[i].count;
        const int alpha = int(std::lround(a / pixels));
        const QRgb average = alpha == 0 ? 0u
                                        : qRgba(int(std::lround(r / n)), int(std::lround(g / n)),
                                                int(std::lround(bl / n)), alpha);
        // The index is recorded before the average is appended, so table.size() is exactly the
        // slot this box is about to get.
        for (size_t i = b.begin; i < b.end; ++i)
            index.insert(entries[i].colour, table.size());
        table.push_back(average);
    }

    // Each pixel takes the colour of its box without dithering. Every key was counted from this
    // same image, so every lookup finds an entry.
    QImage out(img.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            dst[x] = uchar(index.value(qAlpha(row[x]) == 0 ? 0u : row[x]));
    }
    return out;
}

// ---- fonts -----------------------------------------------------------------------------------

QString loadFont(const QString &file, const QString &fallback)
{
    // A negative id means the file could not be loaded. That is only reported on stderr and the
    // fallback family is used, so the run still succeeds but its lettering may look different.
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        std::fprintf(stderr, "artgen: %s not found, using %s\n", qPrintable(file), qPrintable(fallback));
        return fallback;
    }
    return families.first();
}

QString sansBold()
{
    // The static makes the font load once, on the first call. That call has to come after the
    // QApplication exists, as the font database depends on it.
    static const QString family = loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "Sans");
    return family;
}

QString serifBold()
{
    // Loaded once on first use, in the same way as the sans face.
    static const QString family = loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "Serif");
    return family;
}

// A text as a path of `px` pixels em height, centred on `centre`.
QPainterPath textPath(const QString &text, const QString &family, double px, QPointF centre, bool bold = true)
{
    QFont font(family);
    font.setPixelSize(200);  // drawn big and scaled: setPixelSize takes whole pixels only
    font.setBold(bold);
    // Hinting would snap the outlines to the pixel grid of the 200-pixel size, and those shifts
    // would remain after scaling down.
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    path.addText(0, 0, font, text);
    path = QTransform::fromScale(px / 200.0, px / 200.0).map(path);
    // Centring goes by the bounding box of the drawn outline, not by the font's ascent and
    // advance. The visible shape sits in the middle, but two texts with different letter heights
    // would not share a baseline.
    const QRectF r = path.boundingRect();
    path.translate(centre - r.center());
    return path;
}

// ---- toolbar icons and the program's icon (48 x 48, drawn on a 48-unit grid) ------------------

QLinearGradient vertical(double y0, double y1, const QColor &top, const QColor &bottom)
{
    // The gradient is fixed in the painter's coordinates, not relative to the shape it fills. A
    // shape reaching past y0 or y1 simply continues with the end colour.
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QLinearGradient horizontal(double x0, double x1, const QColor &left, const QColor &right)
{
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    return g;
}

// A ribbon bookmark hanging from (x, top) to (x, bottom), its end cut in a V.
void drawRibbon(QPainter &p, double x, double top, double bottom, double width, const QColor &colour)
{
    // The notch rises by 0.7 of the width: a ribbon 5 wide ending at 47.5 has its inner corner at
    // 44.
    QPainterPath ribbon;
    ribbon.moveTo(x - width / 2, top);
    ribbon.lineTo(x + width / 2, top);
    ribbon.lineTo(x + width / 2, bottom);
    ribbon.lineTo(x, bottom - width * 0.7);
    ribbon.lineTo(x - width / 2, bottom);
    ribbon.closeSubpath();
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(horizontal(x - width / 2, x + width / 2, colour.lighter(115), colour.darker(110)));
    p.drawPath(ribbon);
}

// A closed book seen from the front: back cover, page edges right and below, front cover.
void drawClosedBook(QPainter &p, const QRectF &cover, const QColor &colour)
{
    // The book is painted from back to front, each part covering most of the one before. It
    // reaches 3.5 units beyond `cover` to the right and below, so a caller must leave that room: a
    // cover of 29 x 35 at (7.5, 2.5) ends at about (40, 41).
    const QColor dark = colour.darker(160);
    const double t = 3.5;  // thickness of the page block as seen
    p.setPen(QPen(dark.darker(130), 0.8));
    p.setBrush(dark);
    p.drawRoundedRect(cover.translated(t, t), 2, 2);  // back cover
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xf0, 0xde));
    QPainterPath pages;  // the edges of the pages, right of and below the front cover
    pages.moveTo(cover.right() - 1, cover.top() + 1);
    pages.lineTo(cover.right() + t - 0.6, cover.top() + t);
    pages.lineTo(cover.right() + t - 0.6, cover.bottom() + t - 0.6);
    pages.lineTo(cover.left() + t, cover.bottom() + t - 0.6);
    pages.lineTo(cover.left() + 1, cover.bottom() - 1);
    pages.closeSubpath();
    p.drawPath(pages);
    p.setPen(QPen(QColor(0xc4, 0xb8, 0x98), 0.45));
    // With t at 3.5 the limit is 2.8, so d takes the values 0.9, 1.8 and 2.7 and three page lines
    // appear along each edge. They are drawn before the front cover, which hides any overlap.
    for (double d = 0.9; d < t - 0.7; d += 0.9) {
        p.drawLine(QPointF(cover.right() + d, cover.top() + d + 0.5), QPointF(cover.right() + d, cover.bottom() + d));
        p.drawLine(QPointF(cover.left() + d + 0.5, cover.bottom() + d), QPointF(cover.right() + d, cover.bottom() + d));
    }
    p.setPen(QPen(dark, 1.0));
    p.setBrush(vertical(cover.top(), cover.bottom(), colour.lighter(118), colour.darker(112)));
    p.drawRoundedRect(cover, 2, 2);
    // spine fold
    p.setPen(Qt::NoPen);
    // The translucent dark strip and the thin light one beside it shade whatever cover colour lies
    // below, so they suit every book without colours of their own.
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(cover.left() + 0.5, cover.top() + 0.5, 3.2, cover.height() - 1));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRect(QRectF(cover.left() + 3.7, cover.top() + 0.5, 0.9, cover.height() - 1));
}

// "A–Z" on a light plate, centred on `centre`.
void drawAZPlate(QPainter &p, QPointF centre, double width, const QColor &ink)
{
    // The plate is 0.64 as high as it is wide and the letters have an em of half the width: a
    // width of 20 gives a plate 12.8 high with 10-unit letters.
    const QRectF plate(centre.x() - width / 2, centre.y() - width * 0.32, width, width * 0.64);
    p.setPen(QPen(ink.darker(130), 0.8));
    p.setBrush(QColor(0xfb, 0xf7, 0xea));
    p.drawRoundedRect(plate, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(textPath(QString::fromUtf8("A\u2013Z"), sansBold(), width * 0.5, centre));
}

QImage appIcon()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(0, 48, QColor(0x16, 0x78, 0x7c), QColor(0x0b, 0x4b, 0x50)));
        p.drawRoundedRect(QRectF(0.5, 0.5, 47, 47), 7, 7);

        // the barcode: white bars on the teal ground
        const int pattern[] = {2, 1, 1, 1, 3, 1, 1, 2, 2, 1, 1, 1, 3, 2, 1, 1, 2, 1, 1, 2, 3};
        // The pattern lists widths of bars and gaps in turn, beginning with a bar. It has an odd
        // number of entries, so it ends with a bar as well.
        int total = 0;
        for (int w : pattern)
            total += w;
        // Scales the pattern to fill 37 units whatever its sum is. The widths add up to 33, so a
        // unit is about 1.12 and the bars run from 5.5 to 42.5, centred on the icon.
        const double unit = 37.0 / total;
        double x = 5.5;
        bool bar = true;
        for (int w : pattern) {
            if (bar)
                p.fillRect(QRectF(x, 26, w * unit, 17), Qt::white);
            x += w * unit;
            bar = !bar;
        }

        // the scanner, drawn in its own frame: nose (the window) at the origin facing -x,
        // body behind it, handle down; then tipped so the nose points down at the bars
        QPainterPath scanner;
        scanner.moveTo(0, -6.5);
        scanner.lineTo(21, -3.5);
        scanner.quadTo(24, -3, 24, 0);
        scanner.quadTo(24, 3, 22, 3);
        scanner.lineTo(21.5, 3);
        scanner.lineTo(24, 13);
        scanner.quadTo(24.5, 15.5, 22, 15.5);
        scanner.lineTo(19, 15.5);
        scanner.quadTo(17, 15.5, 16.5, 13.5);
        scanner.lineTo(14, 4);
        scanner.lineTo(0, 6.5);
        scanner.closeSubpath();
        QPainterPath trigger;
        trigger.moveTo(10, 4.5);
        trigger.quadTo(10, 8.5, 13.5, 8.5);
        trigger.lineTo(13, 4);
        trigger.closeSubpath();
        // The transform calls work on a point in reverse order: it is scaled, then rotated, then
        // moved. The nose at the origin therefore lands exactly on (14, 18.5), and the negative
        // angle swings the body up to the right.
        QTransform place;
        place.translate(14, 18.5);
        place.rotate(-40);
        place.scale(0.92, 0.92);

        // the laser: a fan from the window to a line across the bars
        const double scanY = 35;
        // The two upper corners come from the scanner's own frame through `place`, so the beam
        // stays attached to the window if the scanner is moved or turned. The lower corners are
        // plain icon coordinates on the scan line.
        QPainterPath fan;
        fan.moveTo(place.map(QPointF(0, -5.5)));
        fan.lineTo(place.map(QPointF(0, 5.5)));
        fan.lineTo(42, scanY);
        fan.lineTo(6, scanY);
        fan.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 70, 70, 55));
        p.drawPath(fan);
        p.setPen(QPen(QColor(0xff, 0x2a, 0x2a), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, scanY), QPointF(43.5, scanY));

        // Uniting the two shapes removes the trigger's outline where it lies inside the body, so
        // the stroke runs around the whole silhouette only. The stroke is drawn first and the fill
        // covers its inner half, leaving 1.2 of the 2.4 units as a margin.
        const QPainterPath body = place.map(scanner.united(trigger));
        p.setPen(QPen(QColor(0x0b, 0x4b, 0x50), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);  // a teal margin parts the scanner from the bars
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(0, 30, QColor(0xff, 0xff, 0xff), QColor(0xd8, 0xea, 0xea)));
        p.drawPath(body);
        // the window at the nose and a grip line along the handle
        QPainterPath window;
        window.addRoundedRect(QRectF(0, -5.5, 2.2, 11), 1, 1);
        p.setBrush(QColor(0xe0, 0x30, 0x30));
        p.drawPath(place.map(window));
        p.setPen(QPen(QColor(0x9c, 0xc4, 0xc6), 1.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(place.map(QPointF(5, -1.5)), place.map(QPointF(18, -0.5)));
    });
}

QImage bookRedAZ()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        // The ribbon goes first so that the book hides its upper part. The book's back cover ends
        // at 41, and only the tail from there to 47.5 shows.
        drawRibbon(p, 27, 34, 47.5, 5, QColor(0xf4, 0xc0, 0x10));
        drawClosedBook(p, QRectF(7.5, 2.5, 29, 35), QColor(0xd3, 0x2a, 0x22));
        drawAZPlate(p, QPointF(24, 18), 20, QColor(0xa8, 0x16, 0x12));
    });
}

QImage booksPairAZ()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        p.save();
        // Moving to (30, 22), rotating and moving back turns the rear book about that point
        // instead of the icon's corner. The restore afterwards keeps the front book and its plate
        // upright.
        p.translate(30, 22);
        p.rotate(9);
        p.translate(-30, -22);
        drawClosedBook(p, QRectF(17.5, 3, 23, 31), QColor(0x3f, 0x9e, 0x3a));
        p.restore();
        drawClosedBook(p, QRectF(5.5, 11.5, 25, 32), QColor(0xf0, 0x8a, 0x1c));
        drawAZPlate(p, QPointF(20, 26), 18, QColor(0xb8, 0x55, 0x00));
    });
}

QImage bookOpenGreen()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        // shadow on the ground
        QRadialGradient shade(QPointF(24, 41), 22);
        shade.setColorAt(0, QColor(0, 0, 0, 90));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.save();
        p.translate(24, 41);
        p.scale(1, 0.22);
        p.drawEllipse(QPointF(0, 0), 22, 22);
        p.restore();

        const QColor green(0x2e, 0x9d, 0x48), deep(0x1b, 0x6b, 0x2f);
        // the two halves meet at the spine (back, centre) and open towards the viewer
        for (int side : {-1, 1}) {
            // Mirrors a distance from the spine to either side of x = 24: a distance of 20 becomes
            // 4 on the left and 44 on the right. One set of numbers thus draws both halves.
            auto at = [side](double x, double y) { return QPointF(24 + side * x, y); };
            // a face from the spine (x = inner) to the open edge (x = outer), each edge's top and bottom
            auto face = [&](double inner, double outer, double innerTop, double innerBottom, double outerTop,
                            double outerBottom) {
                return QPolygonF({at(inner, innerTop), at(outer, outerTop), at(outer, outerBottom), at(inner, innerBottom)});
            };
            p.setPen(QPen(deep, 0.9));
            p.setBrush(side < 0 ? green.darker(112) : green);
            // The outer edge reaches down to 43.5 while the spine ends at 36.5, and this slant is
            // what makes the book seem to open towards the viewer.
            p.drawPolygon(face(0, 20, 5.5, 36.5, 10, 43.5));
            p.setPen(QPen(QColor(0xb8, 0xb2, 0x9c), 0.5));
            p.setBrush(side < 0 ? QColor(0xe9, 0xe5, 0xd6) : QColor(0xfd, 0xfb, 0xf2));
            p.drawPolygon(face(0.8, 17.2, 7, 35, 11, 40.8));
            // page edges between pages and cover at the open side
            p.setPen(QPen(QColor(0xd8, 0xd2, 0xbc), 0.6));
            for (double d : {17.9, 18.7, 19.4})
                p.drawLine(at(d, 11 + (d - 17.2) * 0.25), at(d, 41.2 + (d - 17.2) * 0.9));
            // lines of text, in perspective
            p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.0));
            for (int i = 0; i < 7; ++i) {
                // t is a line's share of the page height, from 1.5/9 for the first line to 7.5/9
                // for the last. It gives a height on the inner page edge and one on the outer
                // edge, and the line's ends are taken between the two, so the text slants with the
                // page. The last line stops halfway, as a paragraph does.
                const double t = (i + 1.5) / 9.0;
                const double yIn = 7 + t * 28, yOut = 11 + t * 29.8;
                const QPointF a = at(3, yIn + (yOut - yIn) * 0.14);
                const QPointF b = at(i == 6 ? 9 : 14.5, yIn + (yOut - yIn) * (i == 6 ? 0.5 : 0.84));
                p.drawLine(a, b);
            }
        }
        // Drawn after both halves, so the spine covers the seam where their outlines meet.
        p.setPen(QPen(deep, 1.3));
        p.drawLine(QPointF(24, 5.5), QPointF(24, 36.5));
    });
}

QImage booksRow()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        // Each spine starts where the one before ends (4 + 9 = 13, 13 + 10 = 23, 23 + 9 = 32), so
        // a changed width means moving all that follow. Their bottoms share the height of the
        // shelf's top.
        struct Spine { double x, w, top; QColor colour; };
        const Spine spines[] = {
            {4, 9, 11, QColor(0x2f, 0x6d, 0xc4)},
            {13, 10, 5, QColor(0xd0, 0x32, 0x2a)},
            {23, 9, 13, QColor(0x3f, 0x9e, 0x3a)},
            {32, 11, 8, QColor(0xf0, 0x9a, 0x1c)},
        };
        const double bottom = 41.5;
        for (const Spine &s : spines) {
            const QRectF r(s.x, s.top, s.w, bottom - s.top);
            QLinearGradient g(r.left(), 0, r.right(), 0);
            g.setColorAt(0, s.colour.darker(125));
            g.setColorAt(0.3, s.colour.lighter(125));
            g.setColorAt(1, s.colour.darker(140));
            p.setPen(QPen(s.colour.darker(190), 0.9));
            p.setBrush(g);
            p.drawRoundedRect(r, 1.3, 1.3);
            // bands and a title plate
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xff, 0xe7, 0x9a, 220));
            p.drawRect(QRectF(r.left() + 0.8, r.top() + 3, r.width() - 1.6, 1.4));
            p.drawRect(QRectF(r.left() + 0.8, r.bottom() - 5, r.width() - 1.6, 1.4));
            p.setBrush(QColor(255, 255, 255, 200));
            // The plate takes 0.3 of the book's height but at most 9 units: the tallest book, 36.5
            // high, is held to 9, while the shortest, 28.5 high, gets 8.55.
            p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 7.5, r.width() - 4, std::min(9.0, r.height() * 0.3)), 0.8, 0.8);
        }
        // the shelf
        p.setPen(QPen(QColor(0x6b, 0x42, 0x1e), 0.8));
        p.setBrush(vertical(41.5, 45.5, QColor(0xc4, 0x8a, 0x52), QColor(0x8a, 0x58, 0x2c)));
        p.drawRoundedRect(QRectF(1.5, 41.5, 45, 4), 1, 1);
    });
}

// An open book lying flat: curved pages over a cover a little larger.
QImage bookOpenBookmark()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        const QColor blue(0x2f, 0x66, 0xb3);
        // Builds one page outline: `side` picks the half, `grow` pushes its outer edges outwards
        // and `drop` moves it down. Calls with different values give the cover, the lower pages
        // and the top page the same curve.
        auto half = [](int side, double grow, double drop) {
            auto at = [side](double x, double y) { return QPointF(24 + side * x, y); };
            QPainterPath page;
            page.moveTo(at(0, 13 + drop));
            page.quadTo(at(9, 7 + drop - grow), at(21 + grow, 10 + drop - grow));
            page.lineTo(at(21 + grow, 36 + drop + grow));
            page.quadTo(at(9, 33 + drop + grow), at(0, 39 + drop + grow));
            page.closeSubpath();
            return page;
        };
        p.setPen(QPen(blue.darker(160), 0.9));
        p.setBrush(vertical(8, 44, blue.lighter(115), blue.darker(115)));
        // The two cover halves are united before drawing, so no outline is stroked down the fold
        // between them.
        p.drawPath(half(-1, 2, 2).united(half(1, 2, 2)));
        for (int side : {-1, 1}) {
            p.setPen(QPen(QColor(0xc4, 0xbc, 0xa2), 0.5));
            p.setBrush(QColor(0xee, 0xe8, 0xd4));
            p.drawPath(half(side, 0.6, 1.4));
            p.setBrush(QColor(0xfd, 0xfb, 0xf3));
            p.drawPath(half(side, 0, 0));
            // text lines
            p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1.0));
            for (int i = 0; i < 6; ++i) {
                const double y = 14.5 + i * 3.6;
                const double inner = 3.5, outer = (side > 0 && i >= 0) ? 17.5 : 18;
                const double sag = -1.6 + i * 0.02;
                QPainterPath line;
                line.moveTo(24 + side * inner, y + 1.2);
                // The control point lies above both ends, which arches the line like the paper
                // under it. The sixth line ends 11 units from the fold, the others near the page's
                // edge.
                line.quadTo(24 + side * 10, y + sag, 24 + side * (i == 5 ? 11 : outer), y + 0.2);
                // The page's brush is still set at this point, and drawPath would fill the area
                // under the curve with it.
                p.setBrush(Qt::NoBrush);
                p.drawPath(line);
            }
        }
        // fold shadow
        QLinearGradient fold(20, 0, 28, 0);
        fold.setColorAt(0, QColor(0, 0, 0, 0));
        fold.setColorAt(0.5, QColor(0, 0, 0, 60));
        fold.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(fold);
        p.drawRect(QRectF(20, 12, 8, 28));
        // Comes last so that the ribbon lies over the page, its text and the fold shadow.
        drawRibbon(p, 33, 9.5, 47, 5, QColor(0x2e, 0xa8, 0x3c));
    });
}

QImage exitCross()
{
    return supersampled(48, 48, 4, [](QPainter &p) {
        p.setPen(QPen(QColor(0x8e, 0x14, 0x14), 1));
        p.setBrush(vertical(2, 46, QColor(0xee, 0x52, 0x45), QColor(0xb3, 0x1b, 0x1b)));
        p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 9, 9);
        // a soft shine on the upper half
        p.setPen(Qt::NoPen);
        // A white gradient that fades to nothing by y = 24 lightens the red below it without
        // changing the button's outline.
        p.setBrush(vertical(3, 24, QColor(255, 255, 255, 70), QColor(255, 255, 255, 0)));
        p.drawRoundedRect(QRectF(4, 3.5, 40, 20), 8, 8);

        // This dark disc is one unit lower than the white one drawn over it, so only a thin
        // crescent remains visible as its shadow.
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(QPointF(24, 25), 15.5, 15.5);
        p.setBrush(vertical(8, 40, QColor(0xff, 0xff, 0xff), QColor(0xee, 0xee, 0xee)));
        p.drawEllipse(QPointF(24, 24), 15.5, 15.5);
        p.setPen(QPen(QColor(0xd3, 0x22, 0x1e), 5.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17.5, 17.5), QPointF(30.5, 30.5));
        p.drawLine(QPointF(30.5, 17.5), QPointF(17.5, 30.5));
    });
}

// ---- the links' pointing hand (32 x 32, fingertip at 5, 0) ------------------------------------

QImage handCursor()
{
    // '#' outline, 'o' fill, '.' clear; the grid's top left is the cursor's top left.
    static const char *const rows[] = {
        ".....##..........",
        "....#oo#.........",
        "....#oo#.........",
        "....#oo#.........",
        "....#oo#.........",
        "....#oo###.......",
        "....#oo#oo###....",
        "....#oo#oo#oo###.",
        "....#oo#oo#oo#oo#",
        ".##.#oo#oo#oo#oo#",
        "#oo##oo#oo#oo#oo#",
        "#ooo#ooooooooooo#",
        ".#oooooooooooooo#",
        "..#ooooooooooooo#",
        "..#ooooooooooooo#",
        "...#oooooooooooo#",
        "...#ooooooooooo#.",
        "....#oooooooooo#.",
        "....#oooooooooo#.",
        "....############.",
    };
    // Pixels are either fully opaque or fully transparent, with no smoothed edge. The grid is 17
    // wide and 20 high, and the rest of the 32 x 32 image keeps the transparent fill.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    int y = 0;
    for (const char *row : rows) {
        // The row's terminating zero ends the loop, so rows may differ in length. No row may pass
        // 32 characters, and there may be no more than 32 rows, or setPixel would fall outside the
        // image.
        for (int x = 0; row[x]; ++x) {
            if (row[x] == '#')
                img.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (row[x] == 'o')
                img.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
        ++y;
    }
    return img;
}

// ---- the banners: blurred shelves under a crisp title ------------------------------------------

const QColor kBookColours[] = {
    QColor(0x7a, 0x1f, 0x1f), QColor(0x1f, 0x3a, 0x5f), QColor(0x2d, 0x5a, 0x3c), QColor(0xc9, 0x9a, 0x3b),
    QColor(0xe4, 0xda, 0xc0), QColor(0x5a, 0x3a, 0x22), QColor(0x2a, 0x6e, 0x72), QColor(0x24, 0x22, 0x26),
    QColor(0x9c, 0x4a, 0x2a), QColor(0x6b, 0x5b, 0x8c), QColor(0xb0, 0x3a, 0x2e), QColor(0x8f, 0xa8, 0xb8),
    QColor(0x3e, 0x4f, 0x2a), QColor(0xd8, 0x7a, 0x3a),
};

// Takes two numbers from the generator, first the colour and then its brightness. A factor under
// 100 passed to lighter() darkens, so the result varies by up to about 12 percent both ways.
QColor bookColour(Rng &rng)
{
    const QColor c = kBookColours[rng.pick(int(sizeof kBookColours / sizeof kBookColours[0]))];
    return c.lighter(int(rng.range(88, 112)));
}

// One spine standing in `r`: rounded by a sideways gradient, with bands and sometimes a label.
void drawSpine(QPainter &p, const QRectF &r, const QColor &c, Rng &rng)
{
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, c.darker(170));
    g.setColorAt(0.25, c.lighter(115));
    g.setColorAt(0.6, c);
    g.setColorAt(1, c.darker(190));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    const QColor gold(0xe8, 0xc8, 0x7a, 200);
    // The random draws come in a fixed order, and how many are taken depends on earlier results.
    // Adding, removing or moving a single draw changes every book painted after this one from the
    // same generator.
    const QColor band = rng.uniform() < 0.5 ? gold : c.darker(160);
    // Bands are 0.12 of the spine's width but at least 1 unit, so they stay visible on the
    // thinnest books.
    const double bh = std::max(1.0, r.width() * 0.12);
    if (rng.uniform() < 0.8) {
        p.setBrush(band);
        p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.08, r.width(), bh));
        p.drawRect(QRectF(r.left(), r.bottom() - r.height() * 0.1, r.width(), bh));
    }
    if (rng.uniform() < 0.55) {
        p.setBrush(rng.uniform() < 0.5 ? QColor(0xf0, 0xe6, 0xcc, 210) : c.darker(150));
        p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.22, r.width() * 0.6, r.height() * 0.22));
    }
    if (rng.uniform() < 0.6) {
        p.setBrush(QColor(0xf3, 0xe3, 0xb0, 150));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(r.left() + r.width() * 0.35, r.top() + r.height() * (0.5 + i * 0.07),
                              r.width() * 0.3, bh * 0.6));
    }
}

// A row of books on a shelf whose board top is at `base`, the row `height` tall.
void drawBookRow(QPainter &p, double left, double right, double base, double height, Rng &rng)
{
    double x = left;
    // Books are added until the row passes `right`, so the last one may stick out beyond it. The
    // banners pass limits 4 pixels outside the picture, where the overhang is cut off. `height`
    // must be positive, because each step forward is a share of it.
    while (x < right) {
        if (rng.uniform() < 0.07) {  // a little pile lying flat
            const double pileW = rng.range(height * 0.55, height * 0.8);
            double y = base;
            // Two to four books are stacked, each up to 0.12 of the row height, so a pile stays
            // below half of the row. y climbs with each book while x stays put until the pile is
            // complete.
            const int n = 2 + rng.pick(3);
            for (int i = 0; i < n; ++i) {
                const double h = rng.range(height * 0.07, height * 0.12);
                const double inset = rng.range(0, height * 0.08);
                const QRectF r(x + inset, y - h, pileW - inset * 2, h);
                const QColor c = bookColour(rng);
                p.setPen(Qt::NoPen);
                p.setBrush(vertical(r.top(), r.bottom(), c.lighter(115), c.darker(150)));
                p.drawRect(r);
                y -= h;
            }
            x += pileW + rng.range(1, 3);
            continue;
        }
        const double w = rng.range(height * 0.1, height * 0.22);
        const double h = rng.range(height * 0.72, height * 0.97);
        const QColor c = bookColour(rng);
        // The random draw comes first in the condition and is taken for every standing book,
        // whether or not there is room. The room test keeps a tilted book away from the end of the
        // row.
        if (rng.uniform() < 0.06 && x + w + h * 0.3 < right) {  // one leaning on its neighbour
            p.save();
            // The origin is moved to the book's foot before rotating, so the book tips about the
            // shelf line and its top swings to the left. Its rectangle is given from that origin,
            // with negative y going up.
            p.translate(x + w * 0.2, base);
            p.rotate(-14);
            drawSpine(p, QRectF(0, -h, w, h), c, rng);
            p.restore();
            x += w + h * std::sin(14 * M_PI / 180);
            continue;
        }
        drawSpine(p, QRectF(x, base - h, w, h), c, rng);
        x += w + (rng.uniform() < 0.15 ? rng.range(0.5, 2) : 0);
    }
    // the shelf above throws a shadow into the top of the row
    p.setPen(Qt::NoPen);
    // The shadow is painted over the finished books and fades out 0.45 of the way down the row.
    p.setBrush(vertical(base - height, base - height * 0.55, QColor(0, 0, 0, 170), QColor(0, 0, 0, 0)));
    p.drawRect(QRectF(left, base - height, right - left, height * 0.45));
}

void drawShelfBoard(QPainter &p, double left, double right, double top, double thickness)
{
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(top, top + thickness, QColor(0xa8, 0x74, 0x44), QColor(0x5c, 0x36, 0x1a)));
    p.drawRect(QRectF(left, top, right - left, thickness));
    p.setBrush(QColor(0xd6, 0xa8, 0x72, 160));
    p.drawRect(QRectF(left, top, right - left, thickness * 0.18));
}

// Warm light from above the title, darker corners: the look of a photograph taken indoors.
void lightAndVignette(QImage &img, QPointF light)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = img.width(), h = img.height();
    // The glow is laid on with Screen, which can only lighten, and the vignette after it with
    // Multiply, which can only darken. White at the vignette's centre leaves the picture there
    // unchanged.
    QRadialGradient glow(light, w * 0.55);
    glow.setColorAt(0, QColor(255, 226, 170, 90));
    glow.setColorAt(1, QColor(255, 226, 170, 0));
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.fillRect(img.rect(), glow);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The radius is larger than the distance to the corners, so the darkest stop is not reached.
    // At 400 x 138 the radius is 248 and a corner lies about 212 from the centre, or 0.85 of the
    // way, where red is multiplied by roughly 162/255.
    QRadialGradient vignette(QPointF(w / 2, h / 2), w * 0.62);
    vignette.setColorAt(0, QColor(255, 255, 255));
    vignette.setColorAt(0.6, QColor(235, 228, 220));
    vignette.setColorAt(1, QColor(120, 105, 95));
    p.fillRect(img.rect(), vignette);
}

// "Shelfwick" in red with a white outline and a soft shadow, `width` pixels wide.
void drawTitle(QImage &img, QPointF centre, double width)
{
    QPainterPath title = textPath("Shelfwick", serifBold(), 100, QPointF(0, 0));
    // The outline is measured at a size of 100 and then scaled to the wanted width, so the width
    // holds for whichever font was loaded. If it measured 500, a width of 330 would give a factor
    // of 0.66. The white stroke adds 2.5 pixels on each side.
    const double k = width / title.boundingRect().width();
    title = QTransform::fromScale(k, k).map(title);
    title.translate(centre - title.boundingRect().center());

    // The shadow has an image of its own so that the blur touches nothing else. Its painter ends
    // with the inner block, before the blur writes to the pixels.
    QImage shadow = canvas(img.width(), img.height());
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 200), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0, 0, 0, 200));
        p.drawPath(title.translated(1.5, 2.5));
    }
    blur(shadow, 3);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, shadow);
    // The 5-pixel stroke lies half inside the letters. The red fill drawn afterwards covers that
    // half, so the white border is 2.5 pixels wide and the letters keep their full shape.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(title);
    const QRectF box = title.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(box.top(), box.bottom(), QColor(0xff, 0x3b, 0x2a), QColor(0xc4, 0x06, 0x06)));
    p.drawPath(title);
}

// Reading glasses lying in front of the shelf, seen from a little above.
void drawGlasses(QPainter &p, QPointF centre, double scale)
{
    p.save();
    // Everything below is drawn around the origin, so position, size and tilt are set here alone.
    // The lenses span -31 to 31, which at a scale of 1.55 makes the glasses about 96 pixels wide.
    p.translate(centre);
    p.scale(scale, scale);
    p.rotate(-6);
    const QColor frame(0x2a, 0x1c, 0x14);
    // temples folded behind the lenses
    p.setPen(QPen(frame, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath temples;
    temples.moveTo(-30, -4);
    temples.cubicTo(-18, -14, 10, -15, 24, -11);
    temples.moveTo(30, -4);
    temples.cubicTo(22, -13, -6, -16, -22, -12);
    p.drawPath(temples);
    for (int side : {-1, 1}) {
        const QRectF lens(side < 0 ? -31 : 3, -7, 28, 17);
        QRadialGradient glass(lens.center() + QPointF(-5, -4), 18);
        glass.setColorAt(0, QColor(255, 255, 255, 110));
        glass.setColorAt(0.5, QColor(220, 230, 240, 45));
        glass.setColorAt(1, QColor(150, 170, 190, 60));
        p.setPen(QPen(frame, 2.6));
        p.setBrush(glass);
        p.drawRoundedRect(lens, 8, 8);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The glint
        // starts at 100 degrees, just left of the top, and runs 60 degrees down the left side.
        p.drawArc(lens.adjusted(4, 3, -4, -3), 100 * 16, 60 * 16);
    }
    p.setPen(QPen(frame, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath bridge;
    bridge.moveTo(-3, -2);
    bridge.quadTo(0, -6, 3, -2);
    p.drawPath(bridge);
    p.restore();
}

// A photograph of shelves: `back` drawn and blurred as if out of focus, `front` a little sharper
// on top, both drawn at twice the size and averaged down, then lit like a room.
QImage shotOfShelves(QSize size, const QColor &ground, int backBlur, QPointF light,
                     const std::function<void(QPainter &)> &back, const std::function<void(QPainter &)> &front)
{
    const int S = 2;
    // Makes one layer at twice the size while the callback keeps drawing in final pixels. The
    // painter is gone before the image is returned, so it can be blurred at once.
    auto layer = [&](const QColor &fill, const std::function<void(QPainter &)> &draw) {
        QImage img = canvas(size.width() * S, size.height() * S, fill);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(S, S);
            draw(p);
        }
        return img;
    };
    QImage scene = layer(ground, back);
    // The radius is multiplied by S because the layer is twice as large, so `backBlur` is measured
    // in pixels of the finished picture. `back` is run before `front`; callbacks sharing one
    // generator rely on that order to give the same picture again.
    blur(scene, backBlur * S);
    QImage near = layer(Qt::transparent, front);
    blur(near, S, 2);
    {
        QPainter p(&scene);
        p.drawImage(0, 0, near);
    }
    QImage img = scene.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    lightAndVignette(img, light);
    // Grain is added after scaling down, since averaging would smooth it away. The seed is the
    // picture's width, so the 400-pixel and 360-pixel banners get different grain, each the same
    // on every run.
    addGrain(img, 5, uint32_t(size.width()));
    return img;
}

// A close bookcase, reading glasses lying in front of it.
QImage bannerWelcome()
{
    const int W = 400, H = 138;
    Rng rng(20240501);
    // The rows and boards fit together by their numbers: the first board ends at 46 + 9 = 55,
    // where the second row begins (122 - 67), and the second board ends at 122 + 16 = 138, the
    // picture's height. The first row starts above the picture and is cut off at the top.
    QImage img = shotOfShelves(QSize(W, H), QColor(0x3a, 0x24, 0x14), 4, QPointF(W * 0.45, -10),
        [&](QPainter &p) {
            drawBookRow(p, -4, W + 4, 46, 60, rng);
            drawShelfBoard(p, -4, W + 4, 46, 9);
            drawBookRow(p, -4, W + 4, 122, 67, rng);
            drawShelfBoard(p, -4, W + 4, 122, 16);
            // the bookcase's side at the left
            p.setPen(Qt::NoPen);
            p.setBrush(horizontal(0, 12, QColor(0x4a, 0x2c, 0x16), QColor(0x8a, 0x5a, 0x30)));
            p.drawRect(QRectF(0, 0, 12, H));
        },
        [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));  // their shadow on the shelf
            p.drawEllipse(QPointF(338, 133), 50, 6);
            drawGlasses(p, QPointF(336, 122), 1.55);
        });
    // The title is drawn after the blur, the lighting and the grain, so none of them touch it.
    drawTitle(img, QPointF(W / 2.0, 60), 330);
    return img;
}

// A far wall of library shelves, piles of books on a table at both sides.
QImage bannerRegister()
{
    const int W = 360, H = 124;
    Rng rng(20240502);
    // Stacks books upwards from `bottom`, each placed a little off centre and 0.3 above the last.
    // Nine books of at most 11 reach about 102 pixels, so a pile standing at 114 still fits into
    // the picture.
    auto pile = [&](QPainter &p, double cx, double bottom, int count, double width) {
        double y = bottom;
        for (int i = 0; i < count; ++i) {
            const double h = rng.range(7, 11);
            const double w = width * rng.range(0.82, 1.0);
            const double x = cx - w / 2 + rng.range(-4, 4);
            const QColor c = bookColour(rng);
            const QRectF r(x, y - h, w, h);
            p.setPen(Qt::NoPen);
            if (rng.uniform() < 0.6) {
                // spine towards us: the cover's colour, gold bands, a title plate
                p.setBrush(vertical(r.top(), r.bottom(), c.lighter(125), c.darker(160)));
                p.drawRoundedRect(r, 1.5, 1.5);
                p.setBrush(QColor(0xe8, 0xc8, 0x7a, 200));
                p.drawRect(QRectF(r.left() + w * 0.08, r.top() + 1, w * 0.04, h - 2));
                p.drawRect(QRectF(r.right() - w * 0.12, r.top() + 1, w * 0.04, h - 2));
                p.setBrush(QColor(0xf0, 0xe6, 0xcc, 170));
                p.drawRect(QRectF(r.left() + w * 0.3, r.top() + h * 0.3, w * 0.4, h * 0.4));
            } else {
                // page edges towards us, the cover showing above and below them
                p.setBrush(c.darker(120));
                p.drawRoundedRect(r, 1.5, 1.5);
                p.setBrush(vertical(r.top(), r.bottom(), QColor(0xf4, 0xec, 0xd6), QColor(0xc8, 0xbc, 0x9c)));
                p.drawRect(r.adjusted(1, 1.4, -1.5, -1.4));
            }
            y -= h + 0.3;
        }
    };
    QImage img = shotOfShelves(QSize(W, H), QColor(0x4a, 0x34, 0x22), 5, QPointF(W * 0.5, -20),
        [&](QPainter &p) {
            const double rowH = 34;
            for (int i = 0; i < 4; ++i) {
                // Row bases lie 39 apart, at 30, 69, 108 and 147. The fourth row begins at 113,
                // behind the table drawn in front, but it still uses up random numbers. Leaving it
                // out would change the piles, which draw from the same generator afterwards.
                const double base = 30 + i * (rowH + 5);
                drawBookRow(p, -4, W + 4, base, rowH, rng);
                drawShelfBoard(p, -4, W + 4, base, 5);
            }
            // the uprights between the bays
            for (double x : {118.0, 246.0}) {
                p.setPen(Qt::NoPen);
                p.setBrush(horizontal(x, x + 9, QColor(0x7c, 0x50, 0x2a), QColor(0x4a, 0x2c, 0x14)));
                p.drawRect(QRectF(x, 0, 9, H));
            }
            // the far room is brighter and airier than the close bookcase of the login
            p.fillRect(QRectF(0, 0, W, H), QColor(255, 240, 215, 40));
        },
        [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(vertical(112, 124, QColor(0x6a, 0x44, 0x24), QColor(0x3a, 0x22, 0x10)));
            p.drawRect(QRectF(0, 112, W, 12));  // the table the piles stand on
            // The piles stand at 114, two pixels below the table's upper edge, so they rest on its
            // surface and not on its rim. The inner pile on each side is drawn second and overlaps
            // the outer one.
            pile(p, 30, 114, 9, 66);
            pile(p, 76, 114, 4, 48);
            pile(p, 330, 114, 8, 64);
            pile(p, 286, 114, 5, 50);
        });
    // the window shows 354 of the 360 pixels: centre the title on what is seen
    drawTitle(img, QPointF(177, 56), 270);
    return img;
}

// ---- the found sound: two struck notes, each a few decaying sine partials ---------------------

bool writeChime(const QString &path)
{
    const int rate = 22050;
    const double seconds = 0.5;
    const int n = int(rate * seconds);
    struct Partial { double start, freq, amp, tau; };
    const Partial partials[] = {
        {0.00, 1046.5, 1.00, 0.16}, {0.00, 2093.0, 0.28, 0.07}, {0.00, 3139.5, 0.08, 0.04},  // C6
        {0.09, 1318.5, 0.95, 0.20}, {0.09, 2637.0, 0.25, 0.08}, {0.09, 3955.5, 0.07, 0.05},  // E6
    };
    std::vector<double> wave(n, 0.0);
    for (const Partial &q : partials) {
        // Each partial is added from its own start to the end of the buffer, so the second note
        // sounds over the first one's decay.
        for (int i = int(q.start * rate); i < n; ++i) {
            const double t = i / double(rate) - q.start;
            // A raised cosine lifts each partial from silence over 4 ms, about 88 samples. Without
            // it the sudden start could be heard as a click. After that the partial falls to about
            // 37 percent in every `tau` seconds.
            const double attack = t < 0.004 ? 0.5 - 0.5 * std::cos(M_PI * t / 0.004) : 1.0;
            wave[i] += q.amp * attack * std::exp(-t / q.tau) * std::sin(2 * M_PI * q.freq * t);
        }
    }
    double peak = 0;
    for (double v : wave)
        peak = std::max(peak, std::abs(v));
    // The last 661 samples are scaled down in a straight line to exactly zero, since the decaying
    // tones have not quite died out when the buffer ends.
    const int fade = int(0.03 * rate);
    QByteArray pcm;
    pcm.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        // Dividing by the measured peak and multiplying by 0.7 puts the loudest sample near 22937
        // of 32767. The partials may therefore add up to more than 1 without overflowing 16 bits.
        double v = wave[i] / peak * 0.7;
        if (i >= n - fade)
            v *= double(n - 1 - i) / fade;
        const int16_t s = int16_t(std::lround(v * 32767));
        // Samples are stored low byte first, as WAV requires, by shifting and not by copying
        // memory, so the byte order of the machine does not matter.
        pcm.append(char(s & 0xff));
        pcm.append(char((s >> 8) & 0xff));
    }
    auto le32 = [](uint32_t v) {
        const char b[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    auto le16 = [](uint16_t v) {
        const char b[] = {char(v), char(v >> 8)};
        return QByteArray(b, 2);
    };
    QByteArray file;
    // The RIFF size counts everything after its own eight bytes: 36 bytes of headers plus the
    // samples. Here 11025 samples take 22050 bytes, so the field holds 22086 and the file is 22094
    // bytes long.
    file += QByteArray("RIFF") + le32(36 + pcm.size()) + "WAVE";
    // The fields are, in order, the chunk size 16, format 1 for plain PCM, one channel, the sample
    // rate, bytes per second, bytes per frame and bits per sample. The factor 2 and the last two
    // values must change together with the sample size or channel count.
    file += QByteArray("fmt ") + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    file += QByteArray("data") + le32(pcm.size()) + pcm;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("  %s\n", qPrintable(path));
    return true;
}

int checkSound(const QString &path)
{
    QSoundEffect effect;
    QEventLoop loop;
    // Connected before the source is set, so that no change of status can be missed.
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error)
            loop.quit();
    });
    // Ends the wait after five seconds. The status is then neither Ready nor Error, and the file
    // is reported as one that does not load.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(path));
    // Loading may already have finished inside setSource. A quit() sent before exec() has no
    // effect, so without this test the loop would sit idle until the timeout.
    if (effect.status() != QSoundEffect::Ready && effect.status() != QSoundEffect::Error)
        loop.exec();
    const bool ready = effect.status() == QSoundEffect::Ready;
    std::printf("%s: %s\n", qPrintable(path), ready ? "loads in QSoundEffect" : "QSoundEffect cannot load it");
    return ready ? 0 : 1;
}

bool save(const QImage &img, const QString &path)
{
    // The format is named outright, so the result is a PNG whatever suffix the path has. Errors go
    // to stderr and the list of written files to stdout.
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("  %s\n", qPrintable(path));
    return true;
}

// ---- the skin: parse check and a preview ---------------------------------------------------------

QStringList g_styleWarnings;

// Qt takes a plain function as message handler, with no place for context, so the messages are
// collected in a global list. An installed handler replaces the default output, which is why each
// message is also printed here.
void recordWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_styleWarnings << message;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool applyStyle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "artgen: cannot read %s\n", qPrintable(path));
        return false;
    }
    // The sheet applies to the whole application, to windows that exist and to those made later.
    // setStyleSheet returns nothing, and Qt reports a parse error as a warning message, so a
    // caller who wants to know must have a handler installed before this call.
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

// Stand-ins of the main window and the login window, laid out at the program's own pixel places.
QMainWindow *sampleMain()
{
    // The window is returned without a parent, so the caller owns it. Tool bar, central widget,
    // table items and labels pass to the window or to their container when they are added, and all
    // go when it is deleted.
    auto *w = new QMainWindow;
    w->setWindowTitle("Shelfwick");
    w->resize(813, 460);
    QMenu *sys = w->menuBar()->addMenu(QString::fromUtf8("系统操作"));
    sys->addAction(QString::fromUtf8("ISBN数据接口"));
    sys->addSeparator();
    sys->addAction(QString::fromUtf8("导出图书"));
    w->menuBar()->addAction(QString::fromUtf8("使用说明"));
    auto *bar = new QToolBar;
    bar->setMovable(false);
    bar->setIconSize(QSize(48, 48));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const std::pair<QImage, const char *> buttons[] = {
        {booksPairAZ(), "ISBN数据接口"}, {booksRow(), "导出图书"}, {bookOpenGreen(), "删减图书"},
        {bookRedAZ(), "清空图书"}, {bookOpenBookmark(), "使用说明"}, {exitCross(), "退出"}};
    for (const auto &[image, text] : buttons)
        bar->addAction(QIcon(QPixmap::fromImage(image)), QString::fromUtf8(text));
    w->addToolBar(bar);
    auto *central = new QWidget;
    auto *frame = new QGroupBox(central);
    frame->setGeometry(4, 2, 431, 71);
    auto *label = new QLabel(QString::fromUtf8("图书ISBN书号："), frame);
    label->setGeometry(16, 28, 111, 23);
    auto *isbn = new QLineEdit("9787111213826", frame);
    isbn->setGeometry(122, 24, 175, 31);
    auto *copies = new QLineEdit("1", frame);
    copies->setGeometry(372, 24, 43, 31);
    auto *save = new QPushButton(QString::fromUtf8("查询并保存"), central);
    save->setGeometry(444, 10, 105, 59);
    auto *grid = new QTableWidget(4, 4, central);
    grid->setGeometry(4, 76, 779, 177);
    grid->setHorizontalHeaderLabels({"ISBN书号", QString::fromUtf8("书名"), QString::fromUtf8("作者"), QString::fromUtf8("复本")});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString("%1-%2").arg(r).arg(c)));
    // A selected row makes the selection colours of a skin visible in the preview.
    grid->selectRow(1);
    w->setCentralWidget(central);
    for (const char *panel : {"图书总数: 12", "当前用户: demo", "2024-05-01"}) {
        auto *l = new QLabel(QString::fromUtf8(panel));
        l->setMinimumWidth(180);
        w->statusBar()->addWidget(l);
    }
    return w;
}

QDialog *sampleLogin()
{
    auto *d = new QDialog;
    d->setFixedSize(400, 367);
    auto *banner = new QLabel(d);
    banner->setPixmap(QPixmap::fromImage(bannerWelcome()));
    banner->setGeometry(0, 0, 400, 138);
    auto *frame = new QGroupBox(d);
    frame->setGeometry(12, 146, 376, 150);
    const char *names[] = {"用户账号", "用户密码"};
    // The two input rows are 48 pixels apart: the labels lie at 26 and 74 and the fields at 22 and
    // 70.
    for (int i = 0; i < 2; ++i) {
        auto *l = new QLabel(QString::fromUtf8(names[i]), frame);
        l->setGeometry(20, 26 + i * 48, 70, 23);
        auto *e = new QLineEdit(frame);
        e->setGeometry(96, 22 + i * 48, 220, 28);
        auto *star = new QLabel("*", frame);
        star->setStyleSheet("color: rgb(255,0,0)");
        star->setGeometry(322, 26 + i * 48, 15, 15);
    }
    auto *link = new QLabel(QString::fromUtf8("<u>新用户注册</u>"), frame);
    link->setStyleSheet("color: rgb(128,128,255)");
    link->setGeometry(96, 118, 90, 22);
    auto *ok = new QPushButton(QString::fromUtf8("登录"), d);
    ok->setGeometry(70, 310, 110, 40);
    auto *cancel = new QPushButton(QString::fromUtf8("退出"), d);
    cancel->setGeometry(220, 310, 110, 40);
    return d;
}

// Sizes that the layouts of the windows depend on: the skin should leave them as they are.
QStringList layoutSizes()
{
    std::unique_ptr<QMainWindow> main(sampleMain());
    // The window has to be shown and its events handled first, because style and layout are
    // settled then and the size hints read below depend on both.
    main->show();
    QApplication::processEvents();
    QStringList out;
    auto add = [&out](const char *what, QWidget *w) {
        out << QString("%1 %2x%3").arg(what).arg(w->sizeHint().width()).arg(w->sizeHint().height());
    };
    add("menu bar", main->menuBar());
    add("toolbar", main->findChild<QToolBar *>());
    // The toolbar can contain buttons without text, so the first one with a text is taken as the
    // sample.
    for (QToolButton *b : main->findChildren<QToolButton *>()) {
        if (!b->text().isEmpty()) {
            add("tool button", b);
            break;
        }
    }
    add("status bar", main->statusBar());
    auto *grid = main->findChild<QTableWidget *>();
    add("grid header", grid->horizontalHeader());
    out << QString("grid row height %1").arg(grid->rowHeight(0));
    return out;
}

int checkStyle(const QString &path)
{
    // The plain sizes must be measured before the skin is applied, since it changes every window
    // made afterwards. The handler is installed before applyStyle so that warnings from the first
    // parse are caught.
    const QStringList plain = layoutSizes();
    qInstallMessageHandler(recordWarning);
    if (!applyStyle(path))
        return 1;
    const QStringList skinned = layoutSizes();
    // The two lists are compared by position, which works because layoutSizes always reports in
    // the same order. Differences are printed for the reader and do not change the exit code.
    for (int i = 0; i < plain.size(); ++i)
        std::printf("  %-28s %s\n", qPrintable(plain.at(i)),
                    plain.at(i) == skinned.value(i) ? "same in the skin" : qPrintable("skinned: " + skinned.value(i)));
    std::unique_ptr<QMainWindow> main(sampleMain());
    std::unique_ptr<QDialog> login(sampleLogin());
    main->show();
    login->show();
    QApplication::processEvents();
    // Grabbing paints both windows in full while the handler is still installed, so messages that
    // appear during drawing are recorded too. The pictures themselves are not used.
    main->grab();
    login->grab();
    qInstallMessageHandler(nullptr);
    bool ok = true;
    // Only messages containing "Could not parse" make the check fail. Other warnings have been
    // echoed to stderr but count as passed.
    for (const QString &w : g_styleWarnings)
        ok &= !w.contains("Could not parse");
    std::printf("%s: %s\n", qPrintable(path), ok ? "parses" : "does NOT parse");
    return ok ? 0 : 1;
}

int previewStyle(const QString &path, const QString &png)
{
    // An empty path or "-" skips the style sheet, which gives a preview of the plain look to
    // compare with.
    if (!path.isEmpty() && path != "-" && !applyStyle(path))
        return 1;
    std::unique_ptr<QMainWindow> main(sampleMain());
    std::unique_ptr<QDialog> login(sampleLogin());
    main->show();
    login->show();
    // show the hover look on one tool button and one push button
    for (QToolButton *b : main->findChildren<QToolButton *>()) {
        if (!b->text().isEmpty()) {
            // Marks the widget as lying under the mouse, so it is painted in its hover state
            // without a real pointer.
            b->setAttribute(Qt::WA_UnderMouse);
            break;
        }
    }
    login->findChild<QPushButton *>()->setAttribute(Qt::WA_UnderMouse);
    QApplication::processEvents();
    // the menu opened, drawn beside the windows
    QMenu *menu = main->menuBar()->actions().first()->menu();
    // popup() returns at once, whereas exec() would wait for a choice and the program would stop
    // here. Handling events afterwards lets the menu be laid out and painted before it is grabbed.
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(menu->actions().first());
    QApplication::processEvents();
    const QPixmap a = main->grab(), b = login->grab(), m = menu->grab();
    // The extra 20 pixels are the two gaps of 10 between the three pictures: the second starts at
    // a.width() + 10 and the menu after both widths plus 20.
    QImage out(a.width() + b.width() + m.width() + 20, std::max(a.height(), b.height()), QImage::Format_RGB32);
    out.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&out);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(a.width() + 10, 0, b);
    p.drawPixmap(a.width() + b.width() + 20, 0, m);
    p.end();
    return save(out, png) ? 0 : 1;
}


int drawAll(const QString &outDir)
{
    const QString images = outDir + "/images";
    const QString folder = outDir + "/folder";
    // mkpath creates missing parents and accepts a folder that already exists. Its result is not
    // looked at, but if a folder is missing the saves below fail and report it.
    QDir().mkpath(images);
    QDir().mkpath(folder);
    bool ok = true;
    // With &= the call on the right always runs, so one failed file does not keep the others from
    // being written; && could skip them. The exit code still turns to 1 if any of them failed.
    ok &= save(toPalette(appIcon()), images + "/app-icon.png");
    ok &= save(toPalette(bookRedAZ()), images + "/book-red-az.png");
    ok &= save(toPalette(bookOpenGreen()), images + "/book-open-green.png");
    ok &= save(toPalette(booksRow()), images + "/books-row.png");
    ok &= save(toPalette(booksPairAZ()), images + "/books-pair-az.png");
    ok &= save(toPalette(bookOpenBookmark()), images + "/book-open-bookmark.png");
    ok &= save(toPalette(exitCross()), images + "/exit-cross.png");
    // The banners keep their full colours instead of a 256-colour table. RGB32 carries no alpha,
    // and nothing is lost by that because their background is filled with an opaque colour.
    ok &= save(bannerWelcome().convertToFormat(QImage::Format_RGB32), images + "/banner-welcome.png");
    ok &= save(bannerRegister().convertToFormat(QImage::Format_RGB32), images + "/banner-register.png");
    ok &= save(toPalette(handCursor()), images + "/hand-cursor.png");
    ok &= writeChime(folder + "/提示音.wav");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any font, pixmap or widget is used, so every command is run below it. Qt
    // takes its own options, such as -platform, out of the argument list, and the counts below see
    // only what remains.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() gives an empty string when no command was typed, so that case falls through to the
    // usage text. Exit code 2 marks a wrong call, while 1 means that a command ran and failed.
    const QString command = args.value(1);
    if (command == "draw" && args.size() == 3)
        return drawAll(args.at(2));
    if (command == "check-style" && args.size() == 3)
        return checkStyle(args.at(2));
    if (command == "preview-style" && args.size() == 4)
        return previewStyle(args.at(2), args.at(3));
    if (command == "check-sound" && args.size() == 3)
        return checkSound(args.at(2));
    std::fprintf(stderr, "usage: artgen draw OUTDIR | check-style FILE | preview-style FILE PNG | check-sound FILE\n");
    return 2;
}
