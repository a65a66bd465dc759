// Checks the program's resource file with the parser the Toolbox uses, and writes it out as
// C++ data to be linked into the program. A file the parser rejects stops the build here.
//
// Usage: embed-resources RESOURCE_FILE OUTPUT_CPP
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "resources/ResourceFile.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_FILE OUTPUT_CPP\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: error: cannot read the resource file\n", input.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!toolbox::ResourceFile::parse(text, error)) {
        std::fprintf(stderr, "%s: error: malformed resource file: %s\n", input.c_str(), error.c_str());
        return 1;
    }

    std::ostringstream cpp;
    cpp << "// Generated from " << input << " at build time.\n#include <cstddef>\n\nnamespace toolbox {\n"
        << "extern const unsigned char kEmbeddedResourceFile[] = {";
    for (size_t i = 0; i < text.size(); ++i)
        cpp << (i % 16 ? " " : "\n    ") << static_cast<unsigned>(static_cast<unsigned char>(text[i])) << ",";
    cpp << "\n};\nextern const std::size_t kEmbeddedResourceFileSize = " << text.size() << ";\n}  // namespace toolbox\n";

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << cpp.str();
    if (!out.flush()) {
        std::fprintf(stderr, "%s: error: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}
