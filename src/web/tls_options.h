// How every exchange checks the site's certificate: the one place for the TLS options of an easy
// handle, on every platform. Verification is never switched off: a certificate that does not
// chain to a trusted authority, or does not name the host, ends the exchange during the
// handshake, before any byte of the request goes out.
#pragma once

#include <curl/curl.h>

namespace roomdesk {

// The environment variable that names a file of trusted authorities (PEM), as OpenSSL's own
// programs read it. libcurl does not look at it, so it is handed over here; when it is unset or
// empty, the TLS library's own store (the system's authorities) is used. On Windows the file's
// authorities are trusted beside the system's (see trusted_authorities.h).
inline constexpr char kCertificateFileVariable[] = "SSL_CERT_FILE";

// Sets the TLS options of `easy`; false when libcurl would not take the trusted authorities (the
// transfer must then not run).
bool SetTlsOptions(CURL* easy);

// Whether `code` says that the site's certificate could not be verified.
bool CertificateRefused(CURLcode code);

}  // namespace roomdesk
