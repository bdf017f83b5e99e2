#include "filedialog/filedialog.h"

#include <QtTest>

class TestFileDialog : public QObject
{
    Q_OBJECT
private slots:
    // The ending a name typed without one gets in save mode: that of the
    // name filter's first pattern, where it names one.
    void endingOfTheFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("ending");
        QTest::newRow("workbook") << "Excel files (*.xlsx)" << "xlsx";
        QTest::newRow("settings") << "Configuration files (*.conf)" << "conf";
        QTest::newRow("patterns alone") << "*.txt" << "txt";
        QTest::newRow("first of several") << "Pictures (*.png *.jpg)" << "png";
        QTest::newRow("any file") << "All files (*)" << "";
        QTest::newRow("any ending") << "All files (*.*)" << "";
        QTest::newRow("wildcard in the ending") << "Logs (*.lo?)" << "";
        QTest::newRow("two endings") << "Archives (*.tar.gz)" << "";
        QTest::newRow("no filter") << "" << "";
    }
    void endingOfTheFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, ending);
        QCOMPARE(FileDialog::endingOf(filter), ending);
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
