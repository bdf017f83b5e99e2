#pragma once

#include <curl/curl.h>

// The libcurl functions that the mail client calls, each typed as its
// declaration in <curl/curl.h> says. Named without the "curl_" prefix:
// <curl/curl.h> may define curl_easy_setopt as a macro.
#define TOLVANE_CURL_FUNCTIONS(F)                                                                                    \
    F(version_info)                                                                                                  \
    F(global_init)                                                                                                   \
    F(multi_init)                                                                                                    \
    F(multi_cleanup)                                                                                                 \
    F(multi_setopt)                                                                                                  \
    F(multi_add_handle)                                                                                              \
    F(multi_remove_handle)                                                                                           \
    F(multi_socket_action)                                                                                           \
    F(multi_info_read)                                                                                               \
    F(easy_init)                                                                                                     \
    F(easy_cleanup)                                                                                                  \
    F(easy_setopt)                                                                                                   \
    F(easy_getinfo)                                                                                                  \
    F(easy_strerror)                                                                                                 \
    F(mime_init)                                                                                                     \
    F(mime_free)                                                                                                     \
    F(mime_addpart)                                                                                                  \
    F(mime_data)                                                                                                     \
    F(mime_type)                                                                                                     \
    F(mime_encoder)                                                                                                  \
    F(mime_filename)                                                                                                 \
    F(slist_append)                                                                                                  \
    F(slist_free_all)

// libcurl, loaded when the first mail goes out (platform/dynamiclibrary.h).
//
// The mail library and the TLS, Kerberos and LDAP libraries behind it are a
// quarter of what a long-running program maps, for a few mails a day: a
// program that sends none does not map them. Once loaded, they stay.
struct CurlLibrary
{
#define TOLVANE_CURL_MEMBER(name) decltype(&::curl_##name) name;
    TOLVANE_CURL_FUNCTIONS(TOLVANE_CURL_MEMBER)
#undef TOLVANE_CURL_MEMBER

    // The functions, with the library loaded and initialised by the first
    // call; null (with a log line) while it cannot be loaded, or when the
    // library is older than the headers the program was built with. Any thread.
    static const CurlLibrary *get();
};
