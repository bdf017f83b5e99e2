// Exports 1,000,000 stored readings (about two years at one a minute, or
// twelve days at one a second) through TableModelDevData::saveAs and writes
// the same cells straight through libxlsxwriter in the same run. Passes when
// the export takes at most 1.5 times as long as the direct write and the
// process's peak memory during the export stays at or below 150 MiB. Also
// reports the longest pause of a 10 ms timer on the GUI thread while the
// export runs on its own thread.
//
// Usage: bench_history_export [rows [rounds]]   (defaults: 1000000 rows, 3 rounds)

#include "database/database.h"
#include "models/historyexportjob.h"
#include "models/tablemodeldevdata.h"
#include "settings/settings.h"
#include "workbook/devicedataformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <cstdio>
#include <cstring>

#include <xlsxwriter.h>

namespace {

constexpr double kMaxRatio = 1.5;
constexpr double kMaxPeakMiB = 150;

// Peak resident memory since the last reset, in MiB (Linux /proc).
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool fill(int rows)
{
    QSqlQuery query;
    // The pruning trigger counts the table before every insert; leave it out
    // while filling and let init() put it back.
    query.exec(QStringLiteral("drop trigger if exists device_data_trigger"));
    query.prepare(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n limit ?) "
        "insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
        "select datetime('2021-01-01 00:00:00', '+' || i || ' minutes'), 220.0 + (i % 211) * 0.097, "
        "229.5 + (i % 17) * 0.031, i % 101, 49.9 + (i % 7) * 0.03, 13.1 + (i % 13) * 0.0471, "
        "21.0 + (i % 29) * 0.21 from n"));
    query.addBindValue(rows);
    const bool ok = query.exec();
    Database::instance()->init();
    return ok;
}

// Exports the rows of the range through the model, running the event loop
// until the export has ended. longestPauseMs: the longest time between two
// turns of a 10 ms timer on this (the GUI) thread meanwhile.
bool exportRange(const QString &from, const QString &to, const QString &path, qint64 *longestPauseMs)
{
    TableModelDevData model;
    model.selectDate(from, to);
    QEventLoop loop;
    bool saved = false;
    QObject::connect(model.exportJob(), &HistoryExportJob::finished, &loop, [&](bool ok) {
        saved = ok;
        loop.quit();
    });
    QTimer beat;
    beat.setInterval(10);
    QElapsedTimer sinceBeat;
    *longestPauseMs = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        *longestPauseMs = qMax(*longestPauseMs, sinceBeat.restart());
    });
    if (!model.saveAs(QUrl::fromLocalFile(path)))
        return false;
    sinceBeat.start();
    beat.start();
    loop.exec();
    return saved;
}

struct Cells
{
    QByteArray text;          // every text cell, each ended by a NUL
    QVector<double> numbers;  // the load of each row
    int rows = 0;
};

// The cells of the export, computed beforehand so the direct write measures
// the library alone.
Cells collect(const QString &from, const QString &to)
{
    Cells cells;
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select * from device_data where dateTime >= Datetime(?) and dateTime <= "
                                 "Datetime(?) order by dateTime desc"));
    query.addBindValue(from + QStringLiteral(" 00:00:00"));
    query.addBindValue(to + QStringLiteral(" 23:59:59"));
    query.exec();
    while (query.next()) {
        for (int field = 1; field <= 7; ++field) {
            const QVariant value = DeviceDataFormat::formatValue(field, query.value(field));
            if (field == DeviceDataFormat::Load) {
                cells.numbers << value.toDouble();
            } else {
                cells.text += value.toString().toUtf8();
                cells.text += '\0';
            }
        }
        ++cells.rows;
    }
    return cells;
}

bool writeDirect(const QString &path, const Cells &cells)
{
    const char *const headers[] = {"Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)",
                                   "Input Frequency(Hz)", "Battery voltage(V)", "Temperature(\xe2\x84\x83)"};
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *header = workbook_add_format(workbook);
    lxw_format *data = workbook_add_format(workbook);
    for (lxw_format *format : {header, data}) {
        format_set_align(format, LXW_ALIGN_CENTER);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(format, LXW_BORDER_THIN);
        format_set_pattern(format, LXW_PATTERN_SOLID);
    }
    format_set_bg_color(header, 0xC4D79B);
    format_set_bg_color(data, 0xFFFFFF);
    for (int k = 0; k < 7; ++k) {
        worksheet_set_column(sheet, k, k, 20, nullptr);
        worksheet_write_string(sheet, 0, k, headers[k], header);
    }
    const char *text = cells.text.constData();
    for (int row = 0; row < cells.rows; ++row) {
        for (int col = 0; col < 7; ++col) {
            if (col == DeviceDataFormat::Load - 1) {
                worksheet_write_number(sheet, row + 1, col, cells.numbers.at(row), data);
            } else {
                worksheet_write_string(sheet, row + 1, col, text, data);
                text += std::strlen(text) + 1;
            }
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tolvane-bench"));
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int rounds = qMax(1, argc > 2 ? QByteArray(argv[2]).toInt() : 3);

    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    for (const char *folder : {"/log", "/cfg", "/data"})
        QDir().mkpath(root + QLatin1String(folder));
    Settings::instance()->init();
    Database::instance()->init();

    QElapsedTimer timer;
    timer.start();
    if (!fill(rows)) {
        std::fprintf(stderr, "cannot fill the readings table\n");
        return 2;
    }
    std::printf("filled %d readings in %.1f s\n", rows, timer.elapsed() / 1000.0);

    const QString from = QStringLiteral("2021-01-01");
    const QString to = QStringLiteral("2022-12-31");
    const QString exported = home.filePath(QStringLiteral("export.xlsx"));
    const QString direct = home.filePath(QStringLiteral("direct.xlsx"));

    // Rounds alternate between the two writers; the best time of each counts,
    // so a busy machine or a cold cache does not decide the comparison.
    double exportSeconds = 1e9;
    double directSeconds = 1e9;
    double peak = 0;
    double before = 0;
    qint64 longestPauseMs = 0;
    Cells cells;
    for (int round = 0; round < rounds; ++round) {
        if (round == 0) {
            resetPeak();
            before = peakMiB();
        }
        timer.restart();
        qint64 pauseMs = 0;
        const bool ok = exportRange(from, to, exported, &pauseMs);
        longestPauseMs = qMax(longestPauseMs, pauseMs);
        const double exportRound = timer.elapsed() / 1000.0;
        exportSeconds = qMin(exportSeconds, exportRound);
        if (round == 0) // later rounds also hold the direct write's cells
            peak = peakMiB();
        if (!ok) {
            std::fprintf(stderr, "the export failed\n");
            return 2;
        }

        if (round == 0)
            cells = collect(from, to);
        timer.restart();
        if (!writeDirect(direct, cells)) {
            std::fprintf(stderr, "the direct write failed\n");
            return 2;
        }
        const double directRound = timer.elapsed() / 1000.0;
        directSeconds = qMin(directSeconds, directRound);
        std::printf("round %d: saveAs %.2f s, libxlsxwriter %.2f s\n", round + 1, exportRound, directRound);
    }

    const double ratio = exportSeconds / directSeconds;
    std::printf("rows exported:  %d\n", cells.rows);
    std::printf("saveAs:         %.2f s, %.1f MiB\n", exportSeconds, QFileInfo(exported).size() / 1048576.0);
    std::printf("libxlsxwriter:  %.2f s, %.1f MiB\n", directSeconds, QFileInfo(direct).size() / 1048576.0);
    std::printf("ratio:          %.2f (limit %.1f)\n", ratio, kMaxRatio);
    std::printf("peak memory:    %.1f MiB during the export (%.1f MiB before it; limit %.0f)\n", peak, before,
                kMaxPeakMiB);
    std::printf("GUI thread:     longest pause of a 10 ms timer during the exports %lld ms\n",
                static_cast<long long>(longestPauseMs));
    const bool pass = ratio <= kMaxRatio && peak >= 0 && peak <= kMaxPeakMiB;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
