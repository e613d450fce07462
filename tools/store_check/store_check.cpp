// store_check FILE
// Reads FILE as a korvid store with the program's own strict reader. Prints the
// normalised document on standard output and exits 0, or prints the reader's
// error (JSON path, cause, line and column) on standard error and exits 1.

#include <cstdio>

#include "model/store_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_check FILE\n");
        return 2;
    }
    auto data = korvid::read_store(argv[1]);
    if (!data) {
        std::fprintf(stderr, "%s\n", data.error().format_chain().c_str());
        return 1;
    }
    std::printf("%s\n", korvid::StoreData::to_json(*data).c_str());
    return 0;
}
