// The Y labels show their exponent: a label keeps its whole text, and paints the number
// rounded to as many significant digits as its box takes, at least three, the exponent
// always whole; its tooltip holds the whole text.

#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "app/appearance.h"
#include "app/fitted_label.h"
#include "message_box_watcher.h"
#include "program_windows.h"
#include "window_driver.h"

using torvik::app::RoundNumberText;

// Checks the shortening of numbers at three levels: the rounding function alone on tables of
// texts, a lone label at a set size, and the labels of the real main window after a run. The label
// tests hold PaintedText against text(), since shortening may change only what is painted. The box
// test calls RoundNumberText itself to build the next longer candidate, so its result means little
// while the rounding rows fail. The tests share no state, as each builds its own label or windows.
class FittedLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundsToSignificantDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("large value") << "2,95422076382911E91" << 4 << ","
                                 << "2,954E91";
    QTest::newRow("small negative, rounded up") << "-0,200094270161276" << 4 << ","
                                                << "-0,2001";
    QTest::newRow("point as separator") << "1.23456789012345E-10" << 5 << "."
                                        << "1.2346E-10";
    // Four digits of 9,99962 round to 10,00, so the mantissa becomes 1 and the exponent goes from
    // 91 to 92.
    QTest::newRow("carry into the exponent") << "9,99962E91" << 4 << ","
                                             << "1E92";
    // Rounding up gives 1 followed by fifteen zeros, which is written with an exponent, though the
    // fifteen-digit input was not.
    QTest::newRow("carry out of the fixed range") << "999999999999999" << 3 << ","
                                                  << "1E15";
    // The carry gives 10,0E-5, which is 0,0001 and is written without an exponent, while 5E-5
    // below keeps its own.
    QTest::newRow("carry into the fixed range") << "-9,9996E-5" << 3 << ","
                                                << "-0,0001";
    QTest::newRow("large whole number stays fixed") << "123456789012345" << 3 << ","
                                                    << "123000000000000";
    QTest::newRow("trailing zeros dropped") << "-1,99999" << 3 << ","
                                            << "-2";
    // The zero before the separator is not counted, so the digits kept are 1, 0 and 4; rounding
    // halves to even would give 0,104.
    QTest::newRow("a half rounds up") << "0,1045" << 3 << ","
                                      << "0,105";
    QTest::newRow("fewer digits than asked") << "1,5" << 3 << ","
                                             << "1,5";
    QTest::newRow("zero") << "0" << 3 << ","
                          << "0";
    QTest::newRow("short scientific") << "5E-5" << 3 << ","
                                      << "5E-5";
    QTest::newRow("not a number") << "A(t)" << 3 << ","
                                  << "A(t)";
  }
  void RoundsToSignificantDigits() {
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(QString, separator);
    QFETCH(QString, rounded);
    QCOMPARE(RoundNumberText(text, digits, separator.front()), rounded);
  }

  // In the window's 40 pixels and font: the most digits that fit, at least three, the
  // exponent whole.
  void PaintsWhatFitsTheBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("mustEndWith");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits whole") << "-0,5" << 40 << "-0,5" << true;
    QTest::newRow("large value") << "2,95422076382911E91" << 40 << "E91" << false;
    QTest::newRow("negative small value") << "-2,95422076382911E-91" << 40 << "E-91" << false;
    QTest::newRow("fixed notation") << "-0,200094270161276" << 40 << "" << false;
    QTest::newRow("a wide box") << "2,95422076382911E91" << 400 << "E91" << true;
  }
  void PaintsWhatFitsTheBox() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, mustEndWith);
    QFETCH(bool, whole);
    TFittedLabel label;
    label.setFont(torvik::app::ProgramFont());
    label.setText(text);
    label.resize(width, 13);
    const QString painted = label.PaintedText();
    QCOMPARE(label.text(), text);
    QVERIFY2(painted.endsWith(mustEndWith), qPrintable(painted));
    QCOMPARE(painted == text, whole);
    const QChar separator(',');
    // Counts the painted digits without exponent, sign and separator: "-0,2001" becomes "02001",
    // five characters less the leading zero, so 4. Only one leading zero is taken off, so a row's
    // value must not have zeros right after the separator.
    const QString mantissa = painted.section('E', 0, 0).remove('-').remove(separator);
    const int digits = static_cast<int>(mantissa.size() - (mantissa.startsWith('0') ? 1 : 0));
    const int advance = label.fontMetrics().horizontalAdvance(painted);
    // The most digits that fit: one more would not, unless none are left to add.
    QVERIFY2(digits >= 3 || whole, qPrintable(painted));
    // The minimum of three digits wins over the width, so a text may overrun its box only when it
    // is already at that minimum.
    if (advance > width) QCOMPARE(digits, 3);
    const QString longer = RoundNumberText(text, digits + 1, separator);
    // One more digit can give the same text because trailing zeros are dropped: -0,200094270161276
    // gives -0,2 for two digits and for three.
    if (!whole && longer != painted)
      QVERIFY2(label.fontMetrics().horizontalAdvance(longer) > width, qPrintable(longer));
  }

  void TooltipHoldsTheWholeText() {
    TFittedLabel label;
    label.setText("2,95422076382911E91");
    label.resize(40, 13);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Sending the event directly avoids waiting for a real hover, and the handler has finished
    // when sendEvent returns.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&label, &help);
    QCOMPARE(QToolTip::text(), QString("2,95422076382911E91"));
  }

  // After a run whose range needs an exponent, the window's labels keep their texts and
  // paint the exponent within their boxes.
  void WindowLabelsShowTheExponent() {
    ProgramWindows windows;
    TForm1* form1 = windows.main.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    // Must exist before the click, because an error box would otherwise block the test inside the
    // handler.
    MessageBoxWatcher watcher;
    Enter(form1, "0", "1", "1");  // y' = y: about 2^N by rectangles of step 1
    form1->findChild<QLineEdit*>("Edit1")->setText("1");
    // The value doubles on each step, so 300 steps reach about 2E90, which needs an exponent yet
    // stays far below the double limit near 1,8E308.
    form1->findChild<QLineEdit*>("Edit2")->setText("300");
    Click(form1, "BitBtn1");
    QVERIFY(watcher.Seen().isEmpty());
    for (const char* name : {"Label11", "Label12", "Label20", "Label21"}) {
      auto* label = form1->findChild<TFittedLabel*>(name);
      QVERIFY2(label, name);
      // A text without an exponent leaves just "E", which the size check below rejects.
      const QString exponent = "E" + label->text().section('E', 1);
      QVERIFY2(exponent.size() >= 3, qPrintable(label->text()));
      QVERIFY(label->text().size() > 12);
      const QString painted = label->PaintedText();
      QVERIFY2(painted.endsWith(exponent) && painted.size() < label->text().size(),
               qPrintable(painted));
    }
  }
};

QTEST_MAIN(FittedLabelTest)

#include "fitted_label_test.moc"
