#pragma once

#include "models/historyexport.h"

#include <QObject>

class HistoryExportJobPrivate;

// Runs one history export at a time on a thread of its own, so that the window
// and the UPS link, which live on the GUI thread, go on meanwhile. The page
// shows `running` and `progress` and learns the outcome from finished().
//
// When the program quits, or the job goes away, while an export runs, the
// export stops before its next page of rows and its unfinished workbook is
// dropped: the file at the chosen path stays as it was. At the program's end
// it is dropped without the library packing it, so that quitting is not held
// up; only an export already packing its file finishes first.
class HistoryExportJob : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
public:
    explicit HistoryExportJob(QObject *parent = nullptr);
    ~HistoryExportJob() override;

    // Starts the export; false, with the running one going on, while one runs.
    bool start(HistoryExport::Request request);

    bool isRunning() const;
    // Percent done, 0 to 100: the rows written, then the packing of the file,
    // whose share is estimated from how long the rows took.
    int progress() const;

signals:
    void runningChanged();
    void progressChanged();
    // The export ended; saved: the workbook is complete at its path.
    void finished(bool saved);

private:
    void onTick();
    void onThreadFinished(int run);
    void onAppAboutToQuit();
    void stop();

    Q_DISABLE_COPY(HistoryExportJob)
    HistoryExportJobPrivate *d;
};
