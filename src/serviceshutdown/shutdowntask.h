#pragma once

#include <QString>
#include <QThread>

// One run of the user's command file, in a thread of its own. The thread
// waits for the command to end, then finishes; the object deletes itself
// once it has finished, so whoever starts it only listens to finished().
class ShutDownTask : public QThread
{
public:
    explicit ShutDownTask(const QString &file);
    ~ShutDownTask() override;

protected:
    void run() override;

private:
    QString file;
};
