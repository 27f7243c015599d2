// Writes the groove table rows to the file named on the command line (or to standard output).
#include "tools/groovegen/GrooveGen.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    const std::string text = groovegen::formatGrooveRows(groovegen::generateGrooveRows());
    if (argc < 2) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
