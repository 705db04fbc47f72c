// The proxy a request goes through: the setting's, or the system's as Windows keeps it.
#include "web/proxy_choice.h"

#include <gtest/gtest.h>

namespace roomdesk {
namespace {

// When a proxy setting is present, it is trimmed and used as given. The word direct, in any letter
// case and with surrounding spaces, means no proxy. An empty or absent setting leaves the choice
// to the system.
TEST(ProxyChoiceTest, TheSettingOverridesTheSystem) {
    const struct {
        std::optional<Text> configured;
        bool fromSystem;
        const char* proxy;
    } cases[] = {
        {"http://10.0.0.1:3128", false, "http://10.0.0.1:3128"},
        {" 10.0.0.1:3128 ", false, "10.0.0.1:3128"},
        {"direct", false, ""},
        {"DIRECT", false, ""},
        {" Direct ", false, ""},
        {"", true, ""},
        {std::nullopt, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured.value_or("(none)"));
        const ProxyRoute route = ProxyRouteFor("http://site.test/", c.configured);
        // Off Windows, the system choice is expected to come from the environment. On Windows
        // these rows are only checked to run, because the result depends on the machine's own
        // settings.
        if (c.fromSystem) {
#ifndef _WIN32
            EXPECT_TRUE(route.fromEnvironment);
#endif
            continue;
        }
        // Whenever the setting decides the route, the environment is not consulted and no bypass
        // list is produced.
        EXPECT_FALSE(route.fromEnvironment);
        EXPECT_EQ(route.proxy, c.proxy);
        EXPECT_EQ(route.noProxy, "");
    }
}

// A bare host:port serves both schemes. A list of scheme=host entries separated by ";" yields the
// entry for the asked scheme: the scheme name matches in any letter case and spaces around entries
// are ignored. When no entry names the scheme, the result is empty.
TEST(ProxyChoiceTest, AWindowsServerListNamesTheProxyOfEachScheme) {
    const struct {
        const char* list;
        bool https;
        const char* proxy;
    } cases[] = {
        {"proxy.corp:8080", false, "proxy.corp:8080"},
        {"proxy.corp:8080", true, "proxy.corp:8080"},
        {"http=web.corp:80;https=tls.corp:443;ftp=f.corp:21", false, "web.corp:80"},
        {"http=web.corp:80;https=tls.corp:443;ftp=f.corp:21", true, "tls.corp:443"},
        {"HTTP=web.corp:80", false, "web.corp:80"},
        {"http=web.corp:80", true, ""},
        {" https = tls.corp:443 ; http=web.corp:80", true, "tls.corp:443"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProxyFromServerList(c.list, c.https), c.proxy)
            << c.list << (c.https ? " https" : " http");
    }
}

// The <local> entry becomes the loopback names. A leading "*." is cut down to ".", and an entry
// with a wildcard anywhere else is dropped, so "10.*" and "*" vanish. The ";" separators become
// commas and spaces are trimmed.
TEST(ProxyChoiceTest, AWindowsBypassListBecomesANoProxyList) {
    const struct {
        const char* bypass;
        const char* noProxy;
    } cases[] = {
        {"<local>", "localhost,127.0.0.1,::1"},
        {"*.corp.test;intranet; .lan", ".corp.test,intranet,.lan"},
        {"10.*;*;192.168.1.1", "192.168.1.1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoProxyFromBypassList(c.bypass), c.noProxy) << c.bypass;
    }
}

}  // namespace
}  // namespace roomdesk
