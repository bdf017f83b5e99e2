#include "crashdump/crashdump.h"

#include "log/logcategories.h"
#include "platform/pathtrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kMaxFrames = 128;
const int kOffsetRefreshMs = 60 * 1000;

// localtime() may take locks and read files, so the handler cannot call it. It
// adds this offset (seconds east of UTC) to time() instead; a timer keeps the
// offset current across daylight-saving changes.
std::atomic<long> g_utcOffset{0};
// Whether a dump is made at all: root makes none in a working folder that
// another account can change.
std::atomic<bool> g_dumpWanted{true};
// The thread that is writing a dump, 0 while none is.
std::atomic<pid_t> g_dumpingThread{0};

alignas(16) char g_altStack[128 * 1024];
void *g_frames[kMaxFrames];

long currentUtcOffset()
{
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local))
        return 0;
    return local.tm_gmtoff;
}

// Day number (days since 1970-01-01) to the proleptic Gregorian calendar date.
void civilFromDays(long days, long *year, int *month, int *day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// Writes value as exactly width decimal digits (leading zeros) and returns the
// position after them.
char *putDigits(char *out, unsigned long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// "yyyyMMddhhmmss.dmp" for the local time that the seconds stand for.
void formatDumpName(long localSeconds, char *out)
{
    long days = localSeconds / 86400;
    long secondOfDay = localSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    long year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, &year, &month, &day);
    char *p = putDigits(out, static_cast<unsigned long>(year < 0 ? 0 : year), 4);
    p = putDigits(p, static_cast<unsigned long>(month), 2);
    p = putDigits(p, static_cast<unsigned long>(day), 2);
    p = putDigits(p, static_cast<unsigned long>(secondOfDay / 3600), 2);
    p = putDigits(p, static_cast<unsigned long>(secondOfDay / 60 % 60), 2);
    p = putDigits(p, static_cast<unsigned long>(secondOfDay % 60), 2);
    memcpy(p, ".dmp", 5);
}

// Creates the dump file in the working folder: "yyyyMMddhhmmss.dmp", or where
// that name is taken (by an earlier dump, or by a file or link that someone
// put there) "yyyyMMddhhmmss-1.dmp" up to "-9". Only a new file is made: no
// link is followed and no existing file is opened. -1 when none can be made.
int createDumpFile(long localSeconds)
{
    char name[32];
    formatDumpName(localSeconds, name);
    for (int taken = 0; taken < 10; ++taken) {
        if (taken > 0) {
            char *p = name + 14;
            *p++ = '-';
            *p++ = static_cast<char>('0' + taken);
            memcpy(p, ".dmp", 5);
        }
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void writeText(int fd, const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void writeDecimal(int fd, unsigned long value)
{
    char buffer[24];
    char *p = buffer + sizeof(buffer) - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    writeText(fd, p);
}

void writeHex(int fd, unsigned long value)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[24];
    char *p = buffer + sizeof(buffer) - 1;
    *p = '\0';
    do {
        *--p = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    *--p = 'x';
    *--p = '0';
    writeText(fd, p);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

void writeReport(int fd, int signal, const siginfo_t *info)
{
    writeText(fd, "Signal ");
    writeDecimal(fd, static_cast<unsigned long>(signal));
    writeText(fd, " (");
    writeText(fd, signalName(signal));
    writeText(fd, "), code ");
    writeDecimal(fd, info ? static_cast<unsigned long>(info->si_code) : 0);
    if (info && signal != SIGABRT) {
        writeText(fd, ", address ");
        writeHex(fd, reinterpret_cast<unsigned long>(info->si_addr));
    }
    writeText(fd, "\nProcess ");
    writeDecimal(fd, static_cast<unsigned long>(getpid()));
    writeText(fd, ", thread ");
    writeDecimal(fd, static_cast<unsigned long>(gettid()));
    writeText(fd, "\nBacktrace:\n");
    const int count = backtrace(g_frames, kMaxFrames);
    backtrace_symbols_fd(g_frames, count, fd);
}

void dieOf(int signal)
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs: it stays pending and, with
    // the default disposition, ends the process as soon as the handler returns.
    raise(signal);
}

} // namespace

void writeMiniDump(int signal, siginfo_t *info, void *context)
{
    (void)context;
    const pid_t self = gettid();
    pid_t idle = 0;
    if (g_dumpingThread.compare_exchange_strong(idle, self)) {
        const long now = static_cast<long>(time(nullptr)) + g_utcOffset.load();
        const int fd = g_dumpWanted.load() ? createDumpFile(now) : -1;
        if (fd >= 0) {
            writeReport(fd, signal, info);
            close(fd);
        }
    } else if (idle != self) {
        // Another thread is writing the dump and will end the process; one
        // crash leaves one file.
        for (;;)
            pause();
    }
    // idle == self: the handler itself failed with another signal; just end.
    dieOf(signal);
}

void installCrashHandler()
{
    g_utcOffset.store(currentUtcOffset());
    // The dump is made by name in the working folder: where another account
    // could put its own files there, root makes none.
    if (::geteuid() == 0) {
        const QString folder = QDir::currentPath();
        const PathTrust::Fault fault = PathTrust::changeableByOthers(folder);
        g_dumpWanted.store(!fault.isFault());
        if (fault.isFault())
            qCWarning(lcCrashDump, "a crash leaves no dump in the working folder %s: %s: %s", qPrintable(folder),
                      qPrintable(fault.path), qPrintable(fault.reason));
    }
    // The first backtrace() loads the unwinder (dlopen, malloc); do it now,
    // while that is still safe.
    void *frames[2];
    backtrace(frames, 2);

    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    if (sigaltstack(&stack, nullptr) != 0)
        qCWarning(lcCrashDump, "no alternate signal stack; a stack overflow leaves no dump");

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = writeMiniDump;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault inside the handler then ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);

    if (QCoreApplication *app = QCoreApplication::instance()) {
        static QTimer *refresh = nullptr;
        if (!refresh) {
            refresh = new QTimer(app);
            refresh->setInterval(kOffsetRefreshMs);
            QObject::connect(refresh, &QTimer::timeout, [] { g_utcOffset.store(currentUtcOffset()); });
            refresh->start();
        }
    }
}
