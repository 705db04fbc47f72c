#include "web/trusted_authorities.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace roomdesk {

namespace {

// One certificate as a PEM block: its DER in base64, in lines of 64 characters. Written here
// rather than by CryptBinaryToStringA, whose Wine version counts more characters than it writes
// and breaks the lines elsewhere; mbedTLS stops reading a PEM text at its first NUL.
std::string PemBlock(const CERT_CONTEXT& certificate) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr std::size_t kLine = 64;
    const BYTE* der = certificate.pbCertEncoded;
    const std::size_t size = certificate.cbCertEncoded;
    std::string base64;
    base64.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        const unsigned group =
            (der[i] << 16) | (left > 1 ? der[i + 1] << 8 : 0) | (left > 2 ? der[i + 2] : 0);
        base64 += kDigits[(group >> 18) & 63];
        base64 += kDigits[(group >> 12) & 63];
        base64 += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        base64 += left > 2 ? kDigits[group & 63] : '=';
    }
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (std::size_t at = 0; at < base64.size(); at += kLine) {
        pem.append(base64, at, kLine);
        pem += '\n';
    }
    return pem + "-----END CERTIFICATE-----\n";
}

// The text of the file named by SSL_CERT_FILE, or nothing. The name is read in UTF-16, so that a
// folder with a Chinese name works whatever the code page.
std::string CertFileText() {
    const wchar_t* name = _wgetenv(L"SSL_CERT_FILE");
    if (name == nullptr || *name == L'\0') return {};
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string CertificatesPem(void* store) {
    std::string pem;
    const CERT_CONTEXT* certificate = nullptr;
    // Each call frees the context it is given and gives the next one.
    while ((certificate = CertEnumCertificatesInStore(static_cast<HCERTSTORE>(store),
                                                      certificate)) != nullptr) {
        if (certificate->dwCertEncodingType & X509_ASN_ENCODING) pem += PemBlock(*certificate);
    }
    return pem;
}

const std::string& TrustedAuthoritiesPem() {
    static const std::string* const pem = [] {
        auto* text = new std::string;
        if (HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT")) {
            *text = CertificatesPem(store);
            CertCloseStore(store, 0);
        }
        std::string extra = CertFileText();
        if (!extra.empty()) {
            if (!text->empty() && !text->ends_with('\n')) *text += '\n';
            *text += extra;
        }
        return text;
    }();
    return *pem;
}

bool UseTrustedAuthorities(CURL* easy) {
    const std::string& pem = TrustedAuthoritiesPem();
    // With no authority, libcurl has none either (it is built without a bundle of its own): every
    // https site then fails its check.
    if (pem.empty()) return true;
    // libcurl takes the authorities handed over this way instead of any file given as
    // CURLOPT_CAINFO: SSL_CERT_FILE's certificates are in the text for that reason.
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};
    return curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
}

}  // namespace roomdesk
