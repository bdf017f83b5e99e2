#pragma once

#include <QObject>
#include <QString>

class ProgramFileWatchPrivate;

// Watches the file a program runs from. Installing the programs anew puts a
// new file at its path (or removes it) while the running process goes on
// with the file it was started from; the watch tells so once, in the log and
// through replaced(), so that the program is restarted for the new version.
// It watches the file's folder through inotify; without inotify it compares
// once a minute.
class ProgramFileWatch : public QObject
{
    Q_OBJECT
public:
    // Watches the file at `path`, whose identity now is taken as the one the
    // process runs.
    explicit ProgramFileWatch(const QString &path, QObject *parent = nullptr);
    ~ProgramFileWatch() override;

    // Watches the running program's file from now until the process ends.
    static void watchThisProgram();

    // Whether another file (or none) was found at the path.
    bool isReplaced() const;

signals:
    void replaced();

private:
    Q_DISABLE_COPY(ProgramFileWatch)
    ProgramFileWatchPrivate *d;
};
