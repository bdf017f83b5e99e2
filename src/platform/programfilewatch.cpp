#include "platform/programfilewatch.h"

#include "log/logcategories.h"
#include "platform/filewatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>

namespace {
// Without inotify: how often the file is compared.
constexpr int kCompareEveryMs = 60 * 1000;
// A file put into the folder, renamed there or away, or removed.
constexpr unsigned int kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
} // namespace

class ProgramFileWatchPrivate
{
public:
    // Compares the file at the path with the one the process runs; tells
    // once when it differs.
    void compare();

    ProgramFileWatch *q = nullptr;
    QString path;
    QByteArray encodedPath;
    dev_t device = 0;
    ino_t inode = 0;
    bool replaced = false;
    FileWatch watch;
    QSocketNotifier *notifier = nullptr;
    QTimer *timer = nullptr;
};

void ProgramFileWatchPrivate::compare()
{
    if (replaced)
        return;
    struct stat now;
    if (::stat(encodedPath.constData(), &now) == 0 && now.st_dev == device && now.st_ino == inode)
        return;
    replaced = true;
    if (notifier)
        notifier->setEnabled(false);
    if (timer)
        timer->stop();
    qCWarning(lcPlatform, "%s has been replaced (the programs were installed anew); this process (%lld) goes on "
                          "with the version it was started from: start it again to run the new one",
              qPrintable(path), qint64(QCoreApplication::applicationPid()));
    emit q->replaced();
}

ProgramFileWatch::ProgramFileWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , d(new ProgramFileWatchPrivate)
{
    d->q = this;
    d->path = path;
    d->encodedPath = QFile::encodeName(path);
    struct stat running;
    if (path.isEmpty() || ::stat(d->encodedPath.constData(), &running) != 0)
        return; // nothing known to compare with
    d->device = running.st_dev;
    d->inode = running.st_ino;
    // The folder's entries: a new file is renamed over the old one, which
    // itself keeps its name until it is gone.
    if (d->watch.add(QFile::encodeName(QFileInfo(path).absolutePath()), kFolderEvents) >= 0) {
        d->notifier = new QSocketNotifier(d->watch.descriptor(), QSocketNotifier::Read, this);
        connect(d->notifier, &QSocketNotifier::activated, this, [this] {
            d->watch.takeChanges();
            d->compare();
        });
    } else {
        d->timer = new QTimer(this);
        connect(d->timer, &QTimer::timeout, this, [this] { d->compare(); });
        d->timer->start(kCompareEveryMs);
    }
}

ProgramFileWatch::~ProgramFileWatch()
{
    delete d->notifier; // before its descriptor closes
    delete d;
}

void ProgramFileWatch::watchThisProgram()
{
    new ProgramFileWatch(QCoreApplication::applicationFilePath(), QCoreApplication::instance());
}

bool ProgramFileWatch::isReplaced() const
{
    return d->replaced;
}
