#include "serviceemail/dailyreport.h"

#include "log/logcategories.h"
#include "workbook/devicedataformat.h"
#include "workbook/workbookfile.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace DailyReport {

namespace {

const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("ServiceEMail", "Date"),
    QT_TRANSLATE_NOOP("ServiceEMail", "Input Voltage(V)"),
    QT_TRANSLATE_NOOP("ServiceEMail", "Output Voltage(V)"),
    QT_TRANSLATE_NOOP("ServiceEMail", "UPS Load(%)"),
    QT_TRANSLATE_NOOP("ServiceEMail", "Input Frequency(Hz)"),
    QT_TRANSLATE_NOOP("ServiceEMail", "Battery voltage(V)"),
    QT_TRANSLATE_NOOP("ServiceEMail", "Temperature(℃)"),
};
constexpr double kColumnWidth = 20;

} // namespace

QDate Trigger::due(const QDateTime &now, const QTime &dailyTime)
{
    const QDateTime previous = m_lastTick;
    m_lastTick = now;
    if (!dailyTime.isValid() || !previous.isValid() || !now.isValid())
        return QDate();
    // Compared on the wall clock, date and time of day, so that a set time in
    // an hour that daylight saving skips is due at the first tick after the
    // skip, and one that the clock passes twice is due once.
    using WallTime = std::pair<QDate, QTime>;
    const QTime setTime(dailyTime.hour(), dailyTime.minute(), dailyTime.second());
    // The day of the latest passing of the set time at or before now.
    const QDate day = now.time() >= setTime ? now.date() : now.date().addDays(-1);
    if (!(WallTime(previous.date(), previous.time()) < WallTime(day, setTime)) || day == m_lastReportDay)
        return QDate();
    m_lastReportDay = day;
    return day;
}

QString workbookPath(const QString &dataRoot)
{
    return dataRoot + QStringLiteral("/data/record.xlsx");
}

bool build(const QString &path, const QDate &day, QByteArray *contents)
{
    WorkbookFile book(path);
    const WorkbookFile::Format centred = book.addFormat(false);
    int column = 0;
    for (const char *header : kHeaders) {
        book.setColumnWidth(column, kColumnWidth);
        book.writeText(0, column++, QCoreApplication::translate("ServiceEMail", header), centred);
    }

    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select * from device_data where dateTime >= Datetime(:start) "
                                 "and dateTime <= Datetime(:end);"));
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    query.bindValue(QStringLiteral(":start"), date + QStringLiteral(" 00:00:00"));
    query.bindValue(QStringLiteral(":end"), date + QStringLiteral(" 23:59:59"));
    if (query.exec()) {
        const int fields = query.record().count();
        int row = 1;
        while (query.next()) {
            for (int field = 1; field < fields; ++field)
                book.writeValue(row, field - 1, DeviceDataFormat::formatValue(field, query.value(field)), centred);
            ++row;
        }
    }
    if (query.lastError().isValid()) // the report still goes out, with what could be read
        qCWarning(lcServiceEMail, "reading the readings of %s failed: %s", qPrintable(date),
                  qPrintable(query.lastError().text()));
    return book.commit(contents);
}

} // namespace DailyReport
