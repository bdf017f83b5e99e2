// What one stored reading costs as device_data grows: the save timer's insert,
// with the pruning trigger, into a table of 100,000 rows and into one of
// 1,000,100 rows (past the pruning limit, so every insert runs the pruning
// delete; all rows are younger than five years, so it finds nothing). Each
// insert is its own transaction, as the program makes it. Passes when the
// median insert at the large size takes at most twice as long as at the
// small one.
//
//   bench_database_insert [--small N] [--large N] [--inserts N] [--earlier]
//
// --earlier measures the trigger that earlier builds made (it counted the
// table before every insert and compared dates), for comparison.

#include "benchsupport.h"
#include "common/dataroot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kMaxRatio = 2.0;

int rowCount()
{
    QSqlQuery query(QStringLiteral("select count(*) from device_data"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Adds rows up to `rows`, one every 30 s back from now (a million rows reach
// back less than a year). Filled without triggers, which init() puts back,
// counting the table once.
bool fillTo(int rows, bool earlier)
{
    QSqlQuery query;
    for (const char *drop : {"drop trigger if exists device_data_trigger", "drop trigger if exists device_data_count_insert",
                             "drop trigger if exists device_data_count_delete", "drop table if exists device_data_count"})
        query.exec(QString::fromLatin1(drop));
    query.prepare(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n limit ?) "
        "insert into device_data(dateTime, inputVol, outputVol, load, inputFreq, battVol, temperature) "
        "select datetime('now', 'localtime', '-' || (i * 30) || ' seconds'), 220.0 + (i % 211) * 0.097, "
        "229.5 + (i % 17) * 0.031, i % 101, 49.9 + (i % 7) * 0.03, 13.1 + (i % 13) * 0.0471, "
        "21.0 + (i % 29) * 0.21 from n"));
    query.addBindValue(qMax(0, rows - rowCount()));
    const bool ok = query.exec();
    Database::instance()->init();
    if (earlier) {
        for (const char *sql : {"drop trigger device_data_trigger", "drop trigger device_data_count_insert",
                                "drop trigger device_data_count_delete",
                                "create trigger device_data_trigger before insert on device_data for each row when "
                                "(select count(*) from device_data) > 1000000 begin delete from device_data where "
                                "date('now', '-5 year') >= date(dateTime); end;"})
            query.exec(QString::fromLatin1(sql));
    }
    return ok && rowCount() == rows;
}

struct Cost
{
    double medianMs = 0;
    double meanMs = 0;
    double worstMs = 0;
    double cpuMs = 0;  // per insert
};

// `inserts` readings stored one by one, as the save timer stores them.
Cost measure(int inserts)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("insert into device_data(inputVol, outputVol, load, inputFreq, battVol, "
                                 "temperature) values(?, ?, ?, ?, ?, ?)"));
    std::vector<double> ms;
    ms.reserve(size_t(inserts));
    const double cpuStart = Bench::cpuSeconds();
    for (int i = 0; i < inserts; ++i) {
        for (const QVariant &value : {QVariant(230.1), QVariant(229.8), QVariant(25), QVariant(50.0),
                                      QVariant(13.6), QVariant(24.5)})
            query.addBindValue(value);
        QElapsedTimer timer;
        timer.start();
        query.exec();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Cost cost;
    cost.cpuMs = (Bench::cpuSeconds() - cpuStart) * 1000 / inserts;
    for (double one : ms)
        cost.meanMs += one / inserts;
    cost.worstMs = *std::max_element(ms.begin(), ms.end());
    std::nth_element(ms.begin(), ms.begin() + inserts / 2, ms.end());
    cost.medianMs = ms[size_t(inserts / 2)];
    return cost;
}

void print(int rows, const Cost &cost)
{
    std::printf("%9d rows: median %.3f ms, mean %.3f ms, worst %.3f ms per insert; %.3f ms CPU per insert\n", rows,
                cost.medianMs, cost.meanMs, cost.worstMs, cost.cpuMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::Application bench(argc, argv);
    QCoreApplication &app = bench.app;

    int small = 100000;
    int large = 1000100;
    int inserts = 300;
    bool earlier = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--small") && i + 1 < args.size())
            small = args.at(++i).toInt();
        else if (arg == QLatin1String("--large") && i + 1 < args.size())
            large = args.at(++i).toInt();
        else if (arg == QLatin1String("--inserts") && i + 1 < args.size())
            inserts = qMax(1, args.at(++i).toInt());
        else if (arg == QLatin1String("--earlier"))
            earlier = true;
    }

    TestSupport::openDataRoot();
    std::printf("one reading stored at a time into device_data (%s trigger), %d inserts at each size\n",
                earlier ? "the earlier" : "the current", inserts);
    Cost costs[2];
    const int sizes[2] = {small, large};
    for (int i = 0; i < 2; ++i) {
        if (!fillTo(sizes[i], earlier)) {
            std::printf("FAILED: could not fill the table to %d rows\n", sizes[i]);
            return 1;
        }
        costs[i] = measure(inserts);
        print(sizes[i], costs[i]);
    }
    const double ratio = costs[1].medianMs / costs[0].medianMs;
    std::printf("median at %d rows / median at %d rows: %.2f (target at most %.1f)\n", large, small, ratio,
                kMaxRatio);
    return Bench::verdict(ratio <= kMaxRatio);
}
