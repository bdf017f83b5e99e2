// Fails on purpose after installing the crash handler:
//   crasher segv|stack|abort|fpe|ill|bus|thread
#include "crashdump/crashdump.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

volatile int g_zero = 0;
volatile int *volatile g_null = nullptr;
volatile unsigned long g_depth = 0;

void writeNull()
{
    *g_null = 1;
}

__attribute__((noinline)) unsigned long recurse(unsigned long n)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(n);
    g_depth = n;
    if (g_depth == ~0UL)
        return 0;
    return recurse(n + 1) + frame[0];
}

void busError()
{
    // Reading a mapped page past the end of its file raises SIGBUS.
    FILE *file = tmpfile();
    if (!file)
        return;
    void *page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
    if (page == MAP_FAILED)
        return;
    volatile char c = *static_cast<volatile char *>(page);
    (void)c;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installCrashHandler();
    const char *kind = argc > 1 ? argv[1] : "";
    if (!strcmp(kind, "segv")) {
        writeNull();
    } else if (!strcmp(kind, "stack")) {
        recurse(0);
    } else if (!strcmp(kind, "abort")) {
        abort();
    } else if (!strcmp(kind, "fpe")) {
        // Both operands volatile: a constant dividend lets the compiler turn
        // the division into comparisons.
        volatile int dividend = 7;
        volatile int result = dividend / g_zero;
        (void)result;
    } else if (!strcmp(kind, "ill")) {
        __builtin_trap();
    } else if (!strcmp(kind, "bus")) {
        busError();
    } else if (!strcmp(kind, "thread")) {
        std::thread worker(writeNull);
        worker.join();
    }
    fprintf(stderr, "crasher: %s did not crash\n", kind);
    return 3;
}
