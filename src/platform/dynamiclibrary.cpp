/*
 * Opens the library lazily under a mutex and records the outcome in a state. A failed dlopen
 * leaves it Closed, so the next load() tries again. A finished set-up fixes it as Usable or
 * Unusable for good.
 */
#include "platform/dynamiclibrary.h"

#include <dlfcn.h>

DynamicLibrary::DynamicLibrary(const char *soname, Category category, SetUp setUp)
    : m_soname(soname)
    , m_category(category)
    , m_setUp(std::move(setUp))
{
}

bool DynamicLibrary::load()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    switch (m_state) {
    case State::Usable:
        return true;
    case State::Unusable:
        qCWarning(m_category, "%s cannot be used: %s", m_soname, qPrintable(m_unusable));
        return false;
    case State::Closed:
        break;
    }
    m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        qCWarning(m_category, "%s cannot be loaded: %s", m_soname, ::dlerror());
        return false;
    }
    // Open from here on, whatever the set-up finds.
    m_unusable = m_setUp(*this);
    // Functions that address() could not find take the place of the set-up's own reason.
    if (!m_missing.isEmpty())
        m_unusable = QStringLiteral("it lacks %1").arg(QString::fromLatin1(m_missing.join(", ")));
    m_state = m_unusable.isEmpty() ? State::Usable : State::Unusable;
    if (m_state == State::Unusable)
        qCWarning(m_category, "%s cannot be used: %s", m_soname, qPrintable(m_unusable));
    return m_state == State::Usable;
}

void *DynamicLibrary::address(const char *symbol)
{
    void *found = m_handle ? ::dlsym(m_handle, symbol) : nullptr;
    // Each failed look-up is remembered by name for load()'s message.
    if (!found)
        m_missing << symbol;
    return found;
}
