// The certificate authorities that an https connection trusts.
//
// On Linux libcurl's TLS library reads the system's authorities itself. The Windows build's
// libcurl checks the site's certificate chain and name with mbedTLS, which knows no system store:
// each TLS connection is handed the authorities of the Windows "ROOT" store, with those of the PEM
// file named by SSL_CERT_FILE (how a test trusts its own authority) after them. They are read at
// the first TLS connection of the process, not before: opening the store is slow (under Wine it
// checks every root of the host), and a plain http exchange, such as the window's first captcha
// from an http site, needs none. With no authority at all, no https site can be verified, and
// none is reached.
#pragma once

#include <curl/curl.h>

#include <string>

namespace roomdesk {

#ifdef _WIN32

// Has `easy` hand the trusted authorities to each TLS connection it sets up, its redirects'
// included; false when libcurl would not take the hook (the transfer must then not run, since
// libcurl would verify against nothing of ours).
bool UseTrustedAuthorities(CURL* easy);

// The certificates of the "ROOT" store as PEM, followed by the text of the file named by
// SSL_CERT_FILE when it can be read. Read once per process, at the first call.
const std::string& TrustedAuthoritiesPem();

// The certificates of the store `store` (an HCERTSTORE) as PEM blocks, in the store's order.
std::string CertificatesPem(void* store);

#endif

}  // namespace roomdesk
