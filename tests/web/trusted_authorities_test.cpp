#include "web/trusted_authorities.h"

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace roomdesk {
namespace {

// Two self-signed test certificates, as OpenSSL writes them (kFirst sorts before kSecond). Their
// DER ends with a group of 2 bytes and of 1 byte, and the base64 of the second with a line of 4
// characters.
constexpr char kFirst[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBijCCATGgAwIBAgIUfByLixbfsaO5l8KXun57k9cNESgwCgYIKoZIzj0EAwIw\n"
    "GjEYMBYGA1UEAwwPcm9vbWRlc2sgdGVzdCBhMCAXDTI2MTIxMzE0MjAyNVoYDzIx\n"
    "MjYxMTE5MTQyMDI1WjAaMRgwFgYDVQQDDA9yb29tZGVzayB0ZXN0IGEwWTATBgcq\n"
    "hkjOPQIBBggqhkjOPQMBBwNCAATy5BtOVpxYe9lrTEhpqs9wn7Jcqd2xffKXwClp\n"
    "APm2aQt1kpSv8Ubr87COda7Wsc2yhdsOQvowgo6LQY6mJFfko1MwUTAdBgNVHQ4E\n"
    "FgQU6UNR+GXRELjUCqzJerup9jiMUJwwHwYDVR0jBBgwFoAU6UNR+GXRELjUCqzJ\n"
    "erup9jiMUJwwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBpk1yP\n"
    "uKrpRD4KQOK25S8V0YoE78r1kaRhujf4VBBXmQIgEbe0pKRyRWtwykwVzgj3UPt+\n"
    "pWp1wrMdNlGnjq7Qjug=\n"
    "-----END CERTIFICATE-----\n";
constexpr char kSecond[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBrTCCAVOgAwIBAgIUBq6dMVpGcqZlcWjSjW7F+YMyY8swCgYIKoZIzj0EAwIw\n"
    "KzEpMCcGA1UEAwwgcm9vbWRlc2sgdGVzdCBiIHh4eHh4eHh4eHh4eHh4eHgwIBcN\n"
    "MjYxMjEzMTQ1MTI1WhgPMjEyNjExMTkxNDUxMjVaMCsxKTAnBgNVBAMMIHJvb21k\n"
    "ZXNrIHRlc3QgYiB4eHh4eHh4eHh4eHh4eHh4MFkwEwYHKoZIzj0CAQYIKoZIzj0D\n"
    "AQcDQgAEgIfxhTE+sqqDbE0CLo/lYwVEPPOuoXfdZAemETLcaFHosJj9Dh9Vtcqo\n"
    "37beoVgZwGFV1fuFo/Lug8ockEmgiqNTMFEwHQYDVR0OBBYEFBB5HGcg12w6sKuc\n"
    "zY/0dNZJmWIIMB8GA1UdIwQYMBaAFBB5HGcg12w6sKuczY/0dNZJmWIIMA8GA1Ud\n"
    "EwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgflJZ5y0uhmz8c11zJ1/+dqK+\n"
    "hBYDHZN20LMLT+F7z5ICIQDqq8JXbT5PWIq/JXZC84L5PQZ9r3+c5UZNJo6/rrer\n"
    "bg==\n"
    "-----END CERTIFICATE-----\n";

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The PEM blocks of `pem`, without carriage returns, sorted: a store keeps no order of its own.
std::vector<std::string> SortedBlocks(const std::string& pem) {
    constexpr std::string_view kEnd = "-----END CERTIFICATE-----\n";
    const std::string text = WithoutCarriageReturns(pem);
    std::vector<std::string> blocks;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find(kEnd, from)) != std::string::npos;) {
        blocks.push_back(text.substr(from, end + kEnd.size() - from));
        from = end + kEnd.size();
    }
    if (from < text.size()) blocks.push_back(text.substr(from));  // an unended rest
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// A store in memory holding the certificates of the PEM blocks `pems`, in that order.
HCERTSTORE StoreOf(const std::vector<const char*>& pems) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    for (const char* pem : pems) {
        DWORD size = 0;
        CryptStringToBinaryA(pem, 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr);
        std::vector<BYTE> der(size);
        EXPECT_TRUE(CryptStringToBinaryA(pem, 0, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                         nullptr, nullptr));
        EXPECT_TRUE(CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                     CERT_STORE_ADD_ALWAYS, nullptr));
    }
    return store;
}

TEST(TrustedAuthorities, WritesEachCertificateOfAStoreAsPem) {
    struct Case {
        std::vector<const char*> pems;
        std::vector<std::string> expected;  // sorted
    };
    const Case cases[] = {
        {{}, {}},
        {{kFirst}, {kFirst}},
        {{kSecond, kFirst}, {kFirst, kSecond}},
    };
    for (const Case& c : cases) {
        HCERTSTORE store = StoreOf(c.pems);
        EXPECT_EQ(SortedBlocks(CertificatesPem(store)), c.expected) << c.pems.size();
        CertCloseStore(store, 0);
    }
}

// The process's authorities are read once: this is the one test that reads them.
TEST(TrustedAuthorities, AddsTheFileOfSslCertFileAfterTheSystemRoots) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (L"roomdesk 证书 " + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / L"测试.pem";
    std::ofstream(file, std::ios::binary) << kSecond;
    ASSERT_EQ(_wputenv_s(L"SSL_CERT_FILE", file.c_str()), 0);

    HCERTSTORE root = CertOpenSystemStoreW(0, L"ROOT");
    ASSERT_NE(root, nullptr);
    const std::string roots = CertificatesPem(root);
    CertCloseStore(root, 0);

    const std::string& pem = TrustedAuthoritiesPem();
    ASSERT_TRUE(pem.starts_with(roots));
    EXPECT_EQ(WithoutCarriageReturns(pem.substr(roots.size())), kSecond);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace roomdesk
