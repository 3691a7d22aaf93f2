/* hsi_art.cpp: the HSI's bitmaps (filled in with the HSI gauge). */
#include "art_pieces.h"

void add_hsi_art(std::vector<ArtPiece> &) {}
