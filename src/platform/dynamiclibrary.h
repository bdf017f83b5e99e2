#pragma once

#include <QByteArrayList>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

// A shared library opened when it is first needed, so that a program that
// seldom uses it does not map it (and what it depends on) from the start.
//
// The library is opened by the first load() that finds it, set up once (its
// functions looked up, its version checked) and never closed: code of the
// library may still run after its last use (libcurl's resolver threads finish
// a look-up on their own), and its pages are the price of that. A library
// that is not found is looked for again at the next load(). Every failure is
// logged in the user's category, with the library's name.
class DynamicLibrary
{
public:
    using Category = const QLoggingCategory &(*)();
    // Runs once, right after the library is opened: looks up its functions
    // with resolve() and checks that the library can serve. Returns why it
    // cannot, or an empty text.
    using SetUp = std::function<QString(DynamicLibrary &library)>;

    DynamicLibrary(const char *soname, Category category, SetUp setUp);
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // True when the library is open and usable, opened and set up by this
    // call if need be. Any thread; a second caller waits for the first.
    bool load();

    const char *soname() const { return m_soname; }

    // For the set-up: the function `symbol` into `target`, whose type is that
    // of its declaration in the library's header. A missing function leaves
    // target null and makes the library unusable.
    template<typename Function>
    void resolve(const char *symbol, Function *&target)
    {
        target = reinterpret_cast<Function *>(address(symbol));
    }
    // For the set-up: whether every function looked up so far was found.
    bool resolvedAll() const { return m_missing.isEmpty(); }

private:
    void *address(const char *symbol);

    enum class State { Closed, Usable, Unusable };

    const char *const m_soname;
    const Category m_category;
    const SetUp m_setUp;
    std::mutex m_mutex;
    State m_state = State::Closed;
    void *m_handle = nullptr;
    QByteArrayList m_missing;  // functions the set-up looked for in vain
    QString m_unusable;        // why an opened library cannot serve
};

// Records in the program file that it opens the library `soname` at run
// time, for packaging tools and for whoever reads the file: an ELF note in
// the section .note.dlopen (owner "FDO", type 0x407c0c0a) whose text is a
// JSON array of one object, as in
//   [{"feature":"mail","description":"...","priority":"recommended","soname":["libcurl.so.4"]}]
// readelf -p .note.dlopen shows it. priority is "required", "recommended"
// or "suggested". The note lands in every program that links the object file
// holding it, so it belongs beside the code that opens the library. Notes
// lie 4-byte aligned one after the other: the explicit alignment keeps the
// compiler from aligning the larger ones more.
#define TOLVANE_DLOPEN_NOTE(variable, feature, description, priority, soname)                                      \
    TOLVANE_DLOPEN_NOTE_JSON(variable, "[{\"feature\":\"" feature "\",\"description\":\"" description                \
                                       "\",\"priority\":\"" priority "\",\"soname\":[\"" soname "\"]}]")
#define TOLVANE_DLOPEN_NOTE_JSON(variable, json)                                                                      \
    __attribute__((used, section(".note.dlopen"), aligned(4))) static const struct {                               \
        std::uint32_t nameSize, textSize, type;                                                                      \
        char owner[4];                                                                                               \
        alignas(4) char text[sizeof(json)];                                                                          \
    } variable = {4, sizeof(json), 0x407c0c0a, "FDO", json}
