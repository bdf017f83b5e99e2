/*
 * Loads libcurl on first use and fills in one CurlLibrary table with its functions. get() keeps a
 * static table and a static DynamicLibrary, whose set-up callback resolves every name in
 * TOLVANE_CURL_FUNCTIONS. The callback then checks the library's version against the headers and
 * runs curl_global_init. A non-empty string returned from setUp gives the reason the library is
 * refused.
 */
#include "serviceemail/curllibrary.h"

#include "log/logcategories.h"
#include "platform/dynamiclibrary.h"

#define TOLVANE_CURL_SONAME "libcurl.so.4"

TOLVANE_DLOPEN_NOTE(curlNote, "mail", "Sends alarm mails, the daily report and the test mail over SMTP",
                    "recommended", TOLVANE_CURL_SONAME);

namespace {

QString versionText(unsigned number)
{
    // libcurl packs its version as 0xXXYYZZ: for example, 0x075401 becomes "7.84.1".
    return QStringLiteral("%1.%2.%3").arg(number >> 16).arg((number >> 8) & 0xff).arg(number & 0xff);
}

QString setUp(DynamicLibrary &library, CurlLibrary &curl)
{
// Expands to one resolve call per function, for example library.resolve("curl_easy_init",
// curl.easy_init).
#define TOLVANE_CURL_RESOLVE(name) library.resolve("curl_" #name, curl.name);
    TOLVANE_CURL_FUNCTIONS(TOLVANE_CURL_RESOLVE)
#undef TOLVANE_CURL_RESOLVE
    if (!library.resolvedAll())
        return QString();  // the loader names what is missing
    // The options the client sets are chosen by the headers' version: the
    // library must know all of them.
    const curl_version_info_data *info = curl.version_info(CURLVERSION_NOW);
    // Both values use the same packing, so a plain comparison orders versions: 7.84.1 (0x075401)
    // is above 7.84.0 (0x075400).
    if (!info || info->version_num < unsigned(LIBCURL_VERSION_NUM))
        return QStringLiteral("its version is %1; the program needs %2 or later")
            .arg(info ? versionText(info->version_num) : QStringLiteral("unknown"), versionText(LIBCURL_VERSION_NUM));
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return QStringLiteral("it could not be initialised");
    return QString();
}

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    // Function-local statics are built once, on the first call and safely across threads, so every
    // caller shares one table and one load.
    static CurlLibrary functions = {};
    static DynamicLibrary library(TOLVANE_CURL_SONAME, lcServiceEMail,
                                  [](DynamicLibrary &opened) { return setUp(opened, functions); });
    return library.load() ? &functions : nullptr;
}
