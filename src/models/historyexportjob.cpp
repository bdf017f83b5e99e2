#include "models/historyexportjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// How often the page's progress is brought up to date.
constexpr int kTickMs = 200;
// Packing the file (compressing every worksheet) takes about this many times
// as long as reading and writing the rows did (measured on a million
// readings); it decides the share of each step in the percentage and the pace
// of the estimate while the file is packed.
constexpr double kPackingFactor = 1.25;
constexpr double kRowsShare = 1.0 / (1.0 + kPackingFactor);

} // namespace

class HistoryExportJobPrivate
{
public:
    QThread *thread = nullptr;
    int run = 0; // counts the exports, so that a late end of an earlier one is told apart
    bool saved = false; // written by the thread, read once it has ended
    HistoryExport::Progress progress;
    QTimer tick;
    QElapsedTimer clock;
    qint64 rowsMs = -1; // how long the rows took, once they are written
    int percent = 0;

    // Waits for the export's thread to end and drops it; the ticks stop.
    void endThread()
    {
        thread->wait();
        delete thread;
        thread = nullptr;
        tick.stop();
    }

    int estimate()
    {
        const qint64 total = progress.total.load();
        const qint64 written = progress.written.load();
        if (!progress.packing.load()) {
            const double rows = total > 0 ? std::min(1.0, double(written) / double(total)) : 0.0;
            return int(100 * kRowsShare * rows);
        }
        if (rowsMs < 0) {
            rowsMs = clock.elapsed();
            clock.restart();
        }
        const double expected = std::max(1.0, double(rowsMs) * kPackingFactor);
        const double packed = std::min(0.99, double(clock.elapsed()) / expected);
        return int(100 * (kRowsShare + (1 - kRowsShare) * packed));
    }
};

HistoryExportJob::HistoryExportJob(QObject *parent)
    : QObject(parent)
    , d(new HistoryExportJobPrivate)
{
    d->tick.setInterval(kTickMs);
    connect(&d->tick, &QTimer::timeout, this, &HistoryExportJob::onTick);
    // The program's end does not wait for an export: it is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &HistoryExportJob::onAppAboutToQuit);
}

HistoryExportJob::~HistoryExportJob()
{
    stop();
    delete d;
}

bool HistoryExportJob::start(HistoryExport::Request request)
{
    if (d->thread)
        return false;
    d->progress.total = -1;
    d->progress.written = 0;
    d->progress.packing = false;
    d->progress.cancelled = false;
    d->progress.ending = false;
    d->saved = false;
    d->rowsMs = -1;
    d->percent = 0;
    const int run = ++d->run;
    d->thread = QThread::create([this, request = std::move(request)] {
        d->saved = HistoryExport::write(request, d->progress);
    });
    connect(d->thread, &QThread::finished, this, [this, run] { onThreadFinished(run); });
    d->clock.start();
    d->thread->start();
    d->tick.start();
    emit runningChanged();
    emit progressChanged();
    return true;
}

bool HistoryExportJob::isRunning() const
{
    return d->thread != nullptr;
}

int HistoryExportJob::progress() const
{
    return d->percent;
}

void HistoryExportJob::onTick()
{
    const int percent = std::max(d->percent, d->estimate());
    if (percent == d->percent)
        return;
    d->percent = percent;
    emit progressChanged();
}

void HistoryExportJob::onThreadFinished(int run)
{
    if (run != d->run || !d->thread)
        return;
    d->endThread();
    if (d->saved) {
        d->percent = 100;
        emit progressChanged();
    }
    emit runningChanged();
    emit finished(d->saved);
}

void HistoryExportJob::onAppAboutToQuit()
{
    if (!d->thread)
        return;
    d->progress.ending = true;
    stop();
    emit runningChanged();
}

void HistoryExportJob::stop()
{
    if (!d->thread)
        return;
    d->progress.cancelled = true;
    d->endThread();
}
