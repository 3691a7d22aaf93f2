/* art_main.cpp: the art generator.
**
**   art_generator ROOT          writes every bitmap below ROOT
**   art_generator --check ROOT  exits 1 if a file below ROOT differs
**
** The bitmaps are committed; --check shows that regenerating them gives
** the same bytes.
*/
#include "art_pieces.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

static std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int main(int argc, char **argv)
{
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: art_generator [--check] REPOSITORY_ROOT\n");
        return 2;
    }
    std::string root = argv[argc - 1];
    std::vector<ArtPiece> pieces;
    add_torque_art(pieces);
    add_hsi_art(pieces);
    add_panel_art(pieces);

    int differing = 0;
    for (const ArtPiece &p : pieces) {
        std::string path = root + "/" + p.path;
        std::vector<uint8_t> bytes = p.canvas.bmp_bytes(p.palette_size);
        if (check) {
            if (read_file(path) != bytes) {
                std::fprintf(stderr, "art_generator: %s differs from what the generator draws\n", path.c_str());
                differing++;
            }
            continue;
        }
        std::string error;
        if (!write_file(path, bytes, &error)) {
            std::fprintf(stderr, "art_generator: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", p.path.c_str());
    }
    return differing ? 1 : 0;
}
