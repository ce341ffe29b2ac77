#pragma once
// "Экспорт": two caption lines into the caption strip, the picture saved as the first
// free graphN.bmp. Redrawing afterwards is the caller's (PaintGrid, PaintCurve).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

#include "engine/integrator.h"
#include "plot/picture.h"

namespace torvik::plot {

// The bytes of `image` as a file of `format` ("BMP", "PNG"), for every picture the
// programs write. Throws FileError "Cannot write file "fileName". The picture cannot be
// encoded as FORMAT.".
QByteArray ImageBytes(const QImage& image, const char* format, const QString& fileName);
inline QByteArray BmpBytes(const QImage& image, const QString& fileName) {
  return ImageBytes(image, "BMP", fileName);
}

// Line 2 of the caption: the equation the run integrates, each term with the sign it has
// on the left side (-a_i), the right side C. nullopt when the table's highest order exceeds
// the model's (the caller shows kOrderTooHighMessage). Throws ConversionError.
std::optional<QString> EquationText(const EquationRows& rows, char decimalSeparator);
// The same line for the equation a run loaded: the text its table gave at the run.
QString EquationText(const LoadedEquation& equation, char decimalSeparator);

struct ExportTexts {
  QString exportDirectory;  // Edit6
  QString yLabelCaption;    // Label11
  QString stepText;         // Edit1
  QString stepCountText;    // Edit2
};

struct ExportResult {
  bool refused = false;  // order too high: nothing saved, line 1 drawn
  QString path;          // the file written
};

// Steps up to the save, with the captions of the window's texts and table: before any
// run. Throws ConversionError (table) or FileError ("Cannot create file "%s". %s");
// never replaces an existing file.
ExportResult ExportPicture(Picture& picture, const ExportTexts& texts, const EquationRows& rows,
                           char decimalSeparator);
// The same with the captions of the run that is drawn, whatever the boxes and the table
// say since: its step in the general number format, its step count and the equation it
// loaded. Throws FileError.
ExportResult ExportPicture(Picture& picture, const QString& exportDirectory,
                           const QString& yLabelCaption, const RunResult& run,
                           char decimalSeparator);

}  // namespace torvik::plot
