#include "web/trusted_authorities.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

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

// The three functions of crypt32.dll that read a store. The DLL is loaded when the authorities
// are first read, not with the program: under Wine loading it is a good part of the window's
// start, which needs no authority.
struct StoreFunctions {
    decltype(&CertOpenSystemStoreW) open = nullptr;
    decltype(&CertEnumCertificatesInStore) next = nullptr;
    decltype(&CertCloseStore) close = nullptr;

    bool Loaded() const { return open != nullptr && next != nullptr && close != nullptr; }
};

template <typename Function>
void Find(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const StoreFunctions& Crypt32() {
    static const StoreFunctions functions = [] {
        StoreFunctions found;
        if (HMODULE module =
                LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            Find(module, "CertOpenSystemStoreW", found.open);
            Find(module, "CertEnumCertificatesInStore", found.next);
            Find(module, "CertCloseStore", found.close);
        }
        return found;
    }();
    return functions;
}

}  // namespace

std::string CertificatesPem(void* store) {
    std::string pem;
    const StoreFunctions& crypt32 = Crypt32();
    if (!crypt32.Loaded()) return pem;
    const CERT_CONTEXT* certificate = nullptr;
    // Each call frees the context it is given and gives the next one.
    while ((certificate = crypt32.next(static_cast<HCERTSTORE>(store), certificate)) != nullptr) {
        if (certificate->dwCertEncodingType & X509_ASN_ENCODING) pem += PemBlock(*certificate);
    }
    return pem;
}

const std::string& TrustedAuthoritiesPem() {
    static const std::string* const pem = [] {
        auto* text = new std::string;
        const StoreFunctions& crypt32 = Crypt32();
        if (HCERTSTORE store = crypt32.Loaded() ? crypt32.open(0, L"ROOT") : nullptr) {
            *text = CertificatesPem(store);
            crypt32.close(store, 0);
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

namespace {

// The authorities as mbedTLS reads them, parsed once for every connection of the process; never
// freed, so that a worker still connecting while the process ends never meets a freed chain.
struct ParsedAuthorities {
    mbedtls_x509_crt chain;
    // What parsing gave: below 0 when no certificate of a text that has some could be read.
    int parsed = 0;
};

const ParsedAuthorities& Authorities() {
    static const ParsedAuthorities* const authorities = [] {
        auto* parsed = new ParsedAuthorities;
        mbedtls_x509_crt_init(&parsed->chain);
        const std::string& pem = TrustedAuthoritiesPem();
        // mbedTLS reads a PEM text up to its NUL, which the length must count.
        if (!pem.empty()) {
            parsed->parsed = mbedtls_x509_crt_parse(
                &parsed->chain, reinterpret_cast<const unsigned char*>(pem.c_str()),
                pem.size() + 1);
        }
        return parsed;
    }();
    return *authorities;
}

// libcurl's last step in setting up a TLS connection: the connection trusts our authorities, in
// place of the empty chain libcurl gave it (it is built without a bundle of its own). With no
// authority at all the chain stays empty and every https site fails its check; a text of which no
// certificate can be read fails the connection as libcurl fails an unreadable bundle.
CURLcode TrustOurAuthorities(CURL*, void* config, void*) {
    const ParsedAuthorities& authorities = Authorities();
    if (authorities.parsed < 0) return CURLE_SSL_CERTPROBLEM;
    mbedtls_ssl_conf_ca_chain(static_cast<mbedtls_ssl_config*>(config),
                              const_cast<mbedtls_x509_crt*>(&authorities.chain), nullptr);
    return CURLE_OK;
}

}  // namespace

bool UseTrustedAuthorities(CURL* easy) {
    return curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, TrustOurAuthorities) == CURLE_OK;
}

}  // namespace roomdesk
