/* art_pieces.h: the bitmaps the art generator draws, one entry per file. */
#ifndef ART_PIECES_H
#define ART_PIECES_H

#include "bitmap_canvas.h"

#include <string>
#include <vector>

struct ArtPiece {
    std::string path; /* relative to the repository root */
    Canvas canvas;
    int palette_size; /* entries in the colour table */
};

void add_torque_art(std::vector<ArtPiece> &pieces);
void add_hsi_art(std::vector<ArtPiece> &pieces);
void add_panel_art(std::vector<ArtPiece> &pieces);

#endif
