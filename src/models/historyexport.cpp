#include "models/historyexport.h"

#include "database/database.h"
#include "log/logcategories.h"

#include <QVector>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace HistoryExport {

namespace {

constexpr int kHeaderFill = 0xC4D79B;
constexpr int kDataFill = 0xFFFFFF;
// Rows read per statement: a few milliseconds of reading, so that a writer
// waits at most that long for the database.
constexpr int kPageRows = 4096;
// Pages read ahead of the workbook.
constexpr int kPagesAhead = 2;

// Reads the rows of an export on a thread of its own, a few pages ahead of
// the workbook, so that reading the database and writing the sheets overlap.
// The thread has a database connection of its own and reads each page with
// one finished statement (HistoryPages).
class RowReader
{
public:
    RowReader(const Request &request, Progress &progress)
        : m_progress(progress)
        , m_thread([this, request] { run(request); })
    {
    }

    ~RowReader()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Fields per row, once the reader has opened the table; 0 when it cannot
    // be read (warned).
    int fieldCount()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_fields >= 0; });
        return m_fields;
    }

    // Takes the next page: the fields of its rows, row after row. False at
    // the end of the rows, and when they could not be read (failed()).
    bool next(QVector<QVariant> *page)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pages.empty() || m_done; });
        if (m_pages.empty())
            return false;
        *page = std::move(m_pages.front());
        m_pages.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    bool failed()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_failed;
    }

private:
    void run(const Request &request)
    {
        const DatabaseConnection connection(request.databaseName);
        HistoryPages pages(request.range, request.table, connection.database());
        const int fields = pages.fieldCount();
        if (fields > 0)
            m_progress.total = pages.count();
        bool failed = fields == 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_fields = fields;
        }
        m_changed.notify_all();
        while (!failed && !pages.atEnd()) {
            QVector<QVariant> page;
            const int rows = pages.read(kPageRows, &page);
            failed = rows < 0;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return int(m_pages.size()) < kPagesAhead || m_stop; });
            if (m_stop)
                break;
            if (rows > 0)
                m_pages.push_back(std::move(page));
            lock.unlock();
            m_changed.notify_all();
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
            m_failed = failed;
        }
        m_changed.notify_all();
    }

    Progress &m_progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QVector<QVariant>> m_pages;
    int m_fields = -1; // not known yet
    bool m_done = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the members above exist
};

// Writes the header and every row, or stops at the first failure of the
// workbook (which commit() then reports). False when cancelled or when the rows
// could not be read (warned).
bool writeRows(const Request &request, RowReader &reader, int fields, WorkbookFile &book, Progress &progress)
{
    const WorkbookFile::Format header = book.addFormat(true, kHeaderFill);
    // Data cells: the header's alignment and borders on a white fill.
    const WorkbookFile::Format format = book.addFormat(true, kDataFill);
    const auto startSheet = [&] {
        for (int k = 0; k < request.headers.size(); ++k) {
            book.setColumnWidth(k, request.columnWidth);
            book.writeText(0, k, request.headers.at(k), header);
        }
    };
    startSheet();

    QVector<QVariant> values;
    int sheetRow = 1;
    while (book.isValid() && reader.next(&values)) {
        if (progress.cancelled.load(std::memory_order_relaxed))
            return false;
        const int rows = values.size() / fields;
        const QVariant *row = values.constData();
        for (int r = 0; r < rows; ++r, row += fields) {
            if (sheetRow > request.rowsPerSheet) {
                book.addSheet();
                startSheet();
                sheetRow = 1;
            }
            for (int field = 1; field < fields; ++field)
                request.writeCell(book, sheetRow, field - 1, field, row[field], format);
            ++sheetRow;
        }
        progress.written.fetch_add(rows, std::memory_order_relaxed);
    }
    return !reader.failed();
}

} // namespace

bool write(const Request &request, Progress &progress)
{
    if (request.path.isEmpty()) // not a local file: the model has said so
        return false;
    RowReader reader(request, progress);
    const int fields = reader.fieldCount();
    if (fields == 0) // the table cannot be read (warned)
        return false;
    WorkbookFile book(request.path);
    if (!writeRows(request, reader, fields, book, progress)) {
        if (progress.ending) // the program ends: nothing need wait for the library's clean-up
            book.abandon();
        return false; // the unfinished workbook is discarded
    }
    progress.packing = true;
    return book.commit();
}

} // namespace HistoryExport
