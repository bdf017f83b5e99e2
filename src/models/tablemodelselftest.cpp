/*
 * Self-test history model: it shows the duration as hh:mm:ss and loads the curves of a chosen test
 * from its sample file into the private map, which selfTestData returns by value.
 */
#include "models/tablemodelselftest.h"

#include "database/database.h"
#include "models/selftestlogreader.h"

namespace {

// Field positions in log_self_test rows: the start time locates the sample file, and the duration
// is formatted.
constexpr int kDateTimeField = 1;
constexpr int kDurationField = 2;

} // namespace

class TableModelSelfTestPrivate
{
public:
    QVariantMap selfTestData; // the curves of the chosen test; empty until one is read
};

TableModelSelfTest::TableModelSelfTest(QObject *parent)
    : HistoryTableModel(parent, Database::TableLogSelfTest)
    , d(new TableModelSelfTestPrivate)
{
}

TableModelSelfTest::~TableModelSelfTest()
{
    delete d;
}

QVariant TableModelSelfTest::cellValue(int column, const QVariant &value) const
{
    return column == kDurationField ? QVariant(durationText(value.toInt())) : value;
}

QVariantMap TableModelSelfTest::selfTestData() const
{
    return d->selfTestData;
}

void TableModelSelfTest::selectLog(int row)
{
    // A row outside the model gives no start time and so opens no file.
    const QString start = data(index(row, kDateTimeField), Qt::DisplayRole).toString();
    // The result is not checked: on failure the map keeps the previous test's curves, and the
    // signal still fires.
    SelfTestLogReader::readTestLog(start, &d->selfTestData);
    emit readLogFinished();
}

void TableModelSelfTest::selectDate(const QString &dateS, const QString &dateE)
{
    selectDays(dateS, dateE);
}

// E.g. 3725 gives 01:02:05; 360000 gives 100:00:00, since width 2 is only a minimum.
QString TableModelSelfTest::durationText(int seconds)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, zero)
        .arg((seconds / 60) % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}
