#pragma once

#include <curl/curl.h>

// libcurl, loaded while mail goes out.
//
// The mail library and the TLS, Kerberos and LDAP libraries behind it are a
// quarter of what a long-running program maps, for a few mails a day. They are
// loaded when a mail client first needs them and unloaded once no client has
// used them for IdleUnloadMs.
//
// The wait before unloading also covers libcurl's resolver thread: a transfer
// ended while a host name was still being looked up leaves that thread to
// finish the lookup on its own, which takes at most the system resolver's
// time-outs (well under a minute), and it must not outlive the code it runs.
struct CurlLibrary
{
    static constexpr int IdleUnloadMs = 5 * 60 * 1000;

    CURLM *(*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM *multi);
    CURLMcode (*multi_setopt)(CURLM *multi, CURLMoption option, ...);
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_socket_action)(CURLM *multi, curl_socket_t socket, int mask, int *running);
    CURLMsg *(*multi_info_read)(CURLM *multi, int *left);
    CURL *(*easy_init)();
    void (*easy_cleanup)(CURL *easy);
    CURLcode (*easy_setopt)(CURL *easy, CURLoption option, ...);
    const char *(*easy_strerror)(CURLcode code);
    curl_mime *(*mime_init)(CURL *easy);
    void (*mime_free)(curl_mime *mime);
    curl_mimepart *(*mime_addpart)(curl_mime *mime);
    CURLcode (*mime_data)(curl_mimepart *part, const char *data, size_t size);
    CURLcode (*mime_type)(curl_mimepart *part, const char *type);
    CURLcode (*mime_encoder)(curl_mimepart *part, const char *encoding);
    CURLcode (*mime_filename)(curl_mimepart *part, const char *name);
    curl_slist *(*slist_append)(curl_slist *list, const char *text);
    void (*slist_free_all)(curl_slist *list);

    // The library for one more user, loaded and initialised if need be; null
    // (with a log line) when it cannot be loaded. Every non-null acquire() is
    // matched by one release(). Main thread only.
    static const CurlLibrary *acquire();
    static void release();

    // Whether the library is loaded now.
    static bool isLoaded();
    // Test seam: the idle time before unloading (IdleUnloadMs by default).
    static void setIdleUnloadMs(int ms);
};
