// orvane-netlink: makes and reads channel files.
//   orvane-netlink encrypt PLAIN.ini OUT.dat   enciphers the padded text
//   orvane-netlink decrypt IN.dat OUT.ini      deciphers as the installer does
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "comm/ChannelCipher.h"

namespace {

constexpr char kChannelKey[] = "tokavi47";

bool ReadWhole(const char* path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A directory opens as well; the stream then throws from its first read.
    try {
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;
    }
    return !in.bad();
}

bool WriteWhole(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orvane-netlink encrypt PLAIN.ini OUT.dat\n"
                 "       orvane-netlink decrypt IN.dat OUT.ini\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string mode = argv[1];
    if (mode != "encrypt" && mode != "decrypt") return Usage();

    std::string input;
    if (!ReadWhole(argv[2], &input)) {
        std::fprintf(stderr, "orvane-netlink: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string output;
    if (mode == "encrypt") {
        output = EncipherChannelText(input, kChannelKey);
        // Such a text would lose its tail when deciphered: it looks like padding.
        if (input.size() % 8 == 0 && !output.empty() &&
            DecipherChannelBytes(output, kChannelKey) != input) {
            std::fprintf(stderr, "orvane-netlink: %s ends in bytes that read as padding\n", argv[2]);
            return 1;
        }
    } else {
        if (input.size() % 8 != 0) {
            std::fprintf(stderr, "orvane-netlink: %s is not a whole number of blocks; the rest is dropped\n",
                         argv[2]);
        }
        output = DecipherChannelBytes(input, kChannelKey);
    }
    if (!WriteWhole(argv[3], output)) {
        std::fprintf(stderr, "orvane-netlink: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
