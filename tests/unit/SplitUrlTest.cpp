#include "comm/HttpLibDownLoad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SplitUrlTest, CutsHostAndPath) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* path;
    } cases[] = {
        {"https://h/dir/pkg.7z", true, "h", "/dir/pkg.7z"},
        {"http://h/pkg.7z?v=2", true, "h", "/pkg.7z?v=2"},
        {"http://a/https://b/c", true, "b", "/c"},  // the HTTPS marker is looked for first
        {"xyz https://h/p", true, "h", "/p"},
        {"https://h:8443/p", true, "h:8443", "/p"},
        {"https://dl.example/a/b/c.7z?x=1&y=/z", true, "dl.example", "/a/b/c.7z?x=1&y=/z"},
        {"https://h", true, "h", "/"},  // no path: the root is asked for
        {"https://", true, "", "/"},
        {"ftp://h/p", false, "untouched", "untouched"},
        {"h/p", false, "untouched", "untouched"},
        {"HTTPS://h/p", false, "untouched", "untouched"},
        {"", false, "untouched", "untouched"},
    };
    for (const Case& c : cases) {
        std::string host = "untouched";
        std::string path = "untouched";
        EXPECT_EQ(c.ok, SplitUrl(c.url, host, path)) << c.url;
        EXPECT_EQ(c.host, host) << c.url;
        EXPECT_EQ(c.path, path) << c.url;
    }
}

}  // namespace
