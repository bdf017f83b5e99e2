#include "common/testsupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

// The Chinese interface texts need a font with their glyphs; the set-up
// installs one, found through the system's font configuration.
class TestCjkFont : public QObject
{
    Q_OBJECT
private slots:
    void chineseGlyphsAvailable();
};

void TestCjkFont::chineseGlyphsAvailable()
{
    const QStringList families = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    QVERIFY2(!families.isEmpty(), "no font for Simplified Chinese is installed");
    const QFontMetrics metrics{QFont(families.first())};
    for (const QChar c : QString::fromUtf8("中文简体设置"))
        QVERIFY2(metrics.inFont(c), qPrintable(families.first()));
}

TOLVANE_TEST_MAIN_IMPL(QGuiApplication, TestCjkFont)
#include "tst_cjkfont.moc"
