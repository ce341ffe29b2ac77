// Where the program finds its skin, from a copy of a small program that asks the same
// lookup, placed in a made-up tree: beside the executable first (the build tree), then the
// data directory of an installed tree relative to the executable.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "child_process.h"

class SkinLookupTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Inside the build tree, not /tmp, which may not let programs run.
    tree_ = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                            "/skin-tree-XXXXXX");
    QVERIFY(tree_->isValid());
    QVERIFY(QDir(tree_->path()).mkpath(TORVIK_INSTALL_BINDIR));
    program_ = tree_->filePath(TORVIK_INSTALL_BINDIR "/Torvik");
    QVERIFY(QFile::copy(TORVIK_SKIN_LOOKUP_PROGRAM, program_));
  }
  void cleanup() { tree_.reset(); }

  void FoundInTheDataDirectoryOfAnInstalledTree() {
    const QString installed = Place(TORVIK_INSTALL_DATADIR "/torvik/skins");
    QCOMPARE(Found(), installed);
  }

  void BesideTheExecutableComesFirst() {
    Place(TORVIK_INSTALL_DATADIR "/torvik/skins");
    const QString beside = Place(TORVIK_INSTALL_BINDIR "/skins");
    QCOMPARE(Found(), beside);
  }

  void NotInTheTreeIsNotFoundThere() { QVERIFY(!Found().startsWith(tree_->path())); }

 private:
  // Puts a skin into `dir` of the tree; its path, links and ".." resolved.
  QString Place(const QString& dir) {
    const QString folder = tree_->filePath(dir + "/Golden");
    if (!QDir().mkpath(folder)) return "<cannot make " + folder + ">";
    QFile file(folder + "/skin.qss");
    if (!file.open(QIODevice::WriteOnly)) return "<cannot write " + file.fileName() + ">";
    file.write("QWidget {}\n");
    return QFileInfo(file.fileName()).canonicalFilePath();
  }

  // What the copy in the tree finds, links and ".." resolved.
  QString Found() {
    torvik::test::Launch launch;
    launch.timeLimitMs = 30000;
    const torvik::test::Outcome run = torvik::test::RunToEnd(program_.toStdString(), launch);
    if (run.status != 0) return "<no answer>";
    const QString path = QString::fromStdString(run.out);
    return path.isEmpty() ? path : QFileInfo(path).canonicalFilePath();
  }

  std::unique_ptr<QTemporaryDir> tree_;
  QString program_;
};

QTEST_GUILESS_MAIN(SkinLookupTest)

#include "skin_lookup_test.moc"
