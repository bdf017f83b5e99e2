#pragma once

// The test's data root in use: its folders made, the settings store and the
// database opened there, as a program has them after its start-up. Header
// only: it runs against the flavour of the library the test links.

#include "common/testsupport.h"
#include "database/database.h"
#include "settings/settings.h"

namespace TestSupport {

inline void openDataRoot()
{
    createDataFolders();
    Settings::instance()->init();
    Database::instance()->init();
}

} // namespace TestSupport
