/*
 * Counts the failures of one write between successes. Only the step from 0 to 1 warns, because the
 * test reads m_failures before incrementing it. A success after any failures logs the count and
 * resets it to 0.
 */
#include "log/writehealth.h"

WriteHealth::WriteHealth(Category category, const QString &what)
    : m_category(category)
    , m_what(what)
{
}

bool WriteHealth::report(bool ok, const QString &reason)
{
    if (ok) {
        if (m_failures > 0)
            qCInfo(m_category, "Writing %s works again, after %d failed attempt(s)", qPrintable(m_what), m_failures);
        m_failures = 0;
    } else if (m_failures++ == 0) {
        qCWarning(m_category, "Writing %s failed: %s (further failures are not logged until it works again)",
                  qPrintable(m_what), qPrintable(reason));
    }
    return ok;
}
