/* nearest_names.h: "did you mean" for names a script gets wrong.
**
** The candidates closest to a wrong word by edit distance (insertions,
** deletions, substitutions and swaps of neighbours, letters compared
** without case), as far as that distance is small for the word's length:
** a word that resembles nothing gets no suggestion.
*/
#ifndef PANEL_HOST_NEAREST_NAMES_H
#define PANEL_HOST_NEAREST_NAMES_H

#include <string>
#include <vector>

/* The nearest of candidates to word, at most `most` of them, best first. */
std::vector<std::string> nearest_names(const std::string &word, const std::vector<std::string> &candidates,
                                       size_t most = 3);

/* " (did you mean 'a' or 'b'?)", or empty when nothing is near. */
std::string did_you_mean(const std::string &word, const std::vector<std::string> &candidates);

#endif
