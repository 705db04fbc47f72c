#include "web/tls_options.h"

#include <cstdlib>

#include "web/trusted_authorities.h"

namespace roomdesk {

bool SetTlsOptions(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    // The system's roots and the file's authorities go to each TLS connection as it is set up.
    return UseTrustedAuthorities(easy);
#else
    const char* authorities = std::getenv(kCertificateFileVariable);
    // libcurl copies the text, so it need not outlive the call.
    if (authorities != nullptr && *authorities != '\0') {
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    }
    return true;
#endif
}

bool CertificateRefused(CURLcode code) {
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
           code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

}  // namespace roomdesk
