// What the history page's two file readers cost on the interface thread: the
// self-test sample reader and the closed-windows record. For each, the time to
// read a realistic file, the densest file within the cap, and to refuse a
// 1.25 GiB file (a hole, so it costs no disk). The target: every case under a
// second, so the window never freezes on a broken or hostile file.
//
//   bench_logreaders

#include "common/testsupport.h"

#include "models/selftestlogreader.h"
#include "settings/settings.h"
#include "treemodelshutdown/treemodelshutdown.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

constexpr double TargetSeconds = 1.0;

// head, then line repeated, then tail: as many lines as keep it within size.
QByteArray filled(const QByteArray &head, const QByteArray &line, const QByteArray &tail, qint64 size)
{
    QByteArray text = head;
    const qint64 lines = (size - head.size() - tail.size()) / line.size();
    text.reserve(int(size));
    for (qint64 i = 0; i < lines; ++i)
        text += line;
    return text + tail;
}

// text, then a hole up to size (no disk is spent on it).
bool makeFile(const QString &path, const QByteArray &text, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
           && file.resize(qMax(size, qint64(text.size())));
}

// Seconds of the slowest of three runs.
double slowest(const std::function<void()> &work)
{
    double worst = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        worst = qMax(worst, timer.nsecsElapsed() / 1e9);
    }
    return worst;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    TestSupport::prepare(home);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tolvane-bench"));
    TestSupport::createDataFolders();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    const QString samples = TestSupport::dataRoot() + QStringLiteral("/data/self_test/sample.txt");
    const QString record = Settings::instance()->dataPath() + QStringLiteral("/data/shutdown.log");
    // The longest test (99 minutes, a sample a second); a record of 200
    // windows with long titles; the densest files within the cap (short
    // samples, one-letter titles); a file far beyond it.
    QByteArray usualRecord("{\n");
    for (int i = 0; i < 200; ++i)
        usualRecord += "    \"Class" + QByteArray::number(i) + "\": [\n        \"" + QByteArray(200, 't') + "\"\n    ],\n";
    usualRecord += "    \"Last\": []\n}\n";
    struct Case
    {
        const char *name;
        QByteArray samples;
        QByteArray record;
        qint64 size;
    };
    const Case cases[] = {
        {"longest test, usual record", filled({}, "5939,100,100\n", {}, 5940 * 13), usualRecord, 0},
        {"densest within the cap", filled({}, "0,0,0\n", {}, SelfTestLogReader::MaxLogSize),
         filled("{\"C\": [\"t\"", ",\"t\"", "]}", TreeModelShutdown::MaxRecordSize), 0},
        {"1.25 GiB", {}, {}, qint64(1280) << 20},
    };
    bool ok = true;
    for (const Case &c : cases) {
        if (!makeFile(samples, c.samples, c.size) || !makeFile(record, c.record, c.size)) {
            std::fprintf(stderr, "cannot write the files\n");
            return 2;
        }
        QVariantMap curves;
        const double sampleSeconds = slowest([&] { SelfTestLogReader::readLog(samples, &curves); });
        const double recordSeconds = slowest([] { TreeModelShutdown model; });
        std::printf("%-28s self-test log %7.3f s   closed-windows record %7.3f s\n", c.name, sampleSeconds,
                    recordSeconds);
        ok = ok && sampleSeconds < TargetSeconds && recordSeconds < TargetSeconds;
    }
    std::printf("target: every case under %.1f s: %s\n", TargetSeconds, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
