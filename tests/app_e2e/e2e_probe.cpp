// Helper of the end-to-end test: widget positions from the main window's form and
// pixel counts in screenshots.
//   e2e_probe geometry FORM.ui WIDGET   prints "x y width height" in the client area
//   e2e_probe red SHOT.png X Y W H      prints how many pixels of the region are red
//   e2e_probe differ A.png B.png X Y W H  prints how many pixels of the region differ
// A negative Y of a region counts from the bottom edge of the image.

#include <QFile>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "e2e_probe: %s\n", qPrintable(message));
  return 2;
}

// A widget's rectangle in the coordinates of the form's top-level widget. Widgets
// without a geometry of their own (a main window's central widget) add nothing.
std::optional<QRect> WidgetGeometry(const QString& form_path, const QString& name) {
  QFile file(form_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  struct Level {
    QString name;
    QRect rect;
  };
  std::vector<Level> stack;  // open <widget> elements
  QString property;          // name of the open <property>, if any
  QRect* rect_in_progress = nullptr;
  QString field;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        if (xml.name() == u"widget") {
          stack.push_back({xml.attributes().value("name").toString(), QRect()});
        } else if (xml.name() == u"property") {
          property = xml.attributes().value("name").toString();
        } else if (xml.name() == u"rect" && property == u"geometry" && !stack.empty()) {
          rect_in_progress = &stack.back().rect;
        } else if (rect_in_progress != nullptr) {
          field = xml.name().toString();
        }
        break;
      case QXmlStreamReader::Characters:
        if (rect_in_progress != nullptr && !field.isEmpty()) {
          const int value = xml.text().toInt();
          if (field == u"x") rect_in_progress->moveLeft(value);
          if (field == u"y") rect_in_progress->moveTop(value);
          if (field == u"width") rect_in_progress->setWidth(value);
          if (field == u"height") rect_in_progress->setHeight(value);
        }
        break;
      case QXmlStreamReader::EndElement:
        if (xml.name() == u"rect") {
          rect_in_progress = nullptr;
        } else if (xml.name() == u"property") {
          property.clear();
        } else if (xml.name() == u"widget" && !stack.empty()) {
          if (stack.back().name == name) {
            QRect rect = stack.back().rect;
            for (std::size_t i = 1; i + 1 < stack.size(); ++i)
              rect.translate(stack[i].rect.topLeft());
            return rect;
          }
          stack.pop_back();
        } else {
          field.clear();
        }
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

// X Y W H of a region of the image; a negative Y counts from the bottom edge, since
// the status bar follows the bottom of a window whose height the window manager sets.
std::optional<QRect> RegionArgument(const QStringList& args, int first, const QImage& image) {
  bool ok[4];
  QRect rect(args[first].toInt(&ok[0]), args[first + 1].toInt(&ok[1]),
             args[first + 2].toInt(&ok[2]), args[first + 3].toInt(&ok[3]));
  if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
  if (rect.y() < 0) rect.moveTop(image.height() + rect.y());
  return rect;
}

// Counts the pixels of the region, clipped to the image, that pass the test.
long CountPixels(const QImage& image, const QRect& region,
                 const std::function<bool(int, int)>& test) {
  const QRect clipped = region & image.rect();
  long count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x)
      if (test(x, y)) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  if (args.size() == 3 && args[0] == u"geometry") {
    const std::optional<QRect> rect = WidgetGeometry(args[1], args[2]);
    if (!rect) return Fail(args[2] + " has no geometry in " + args[1]);
    std::printf("%d %d %d %d\n", rect->x(), rect->y(), rect->width(), rect->height());
    return 0;
  }
  if (args.size() == 6 && args[0] == u"red") {
    const QImage image(args[1]);
    const std::optional<QRect> region = RegionArgument(args, 2, image);
    if (image.isNull()) return Fail("cannot read " + args[1]);
    if (!region) return Fail("bad region");
    const long red = CountPixels(image, *region, [&](int x, int y) {
      const QRgb pixel = image.pixel(x, y);
      return qRed(pixel) >= 200 && qGreen(pixel) <= 60 && qBlue(pixel) <= 60;
    });
    std::printf("%ld\n", red);
    return 0;
  }
  if (args.size() == 7 && args[0] == u"differ") {
    const QImage a(args[1]);
    const QImage b(args[2]);
    const std::optional<QRect> region = RegionArgument(args, 3, a);
    if (a.isNull() || b.isNull()) return Fail("cannot read the screenshots");
    if (!region) return Fail("bad region");
    const long differing = CountPixels(
        a, *region & b.rect(), [&](int x, int y) { return a.pixel(x, y) != b.pixel(x, y); });
    std::printf("%ld\n", differing);
    return 0;
  }
  return Fail("usage: geometry FORM WIDGET | red SHOT X Y W H | differ A B X Y W H");
}
