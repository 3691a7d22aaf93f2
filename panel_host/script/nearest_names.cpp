/* nearest_names.cpp: edit distance and the suggestions made from it. */
#include "script/nearest_names.h"

#include <algorithm>
#include <cctype>

/* Optimal string alignment distance: the Levenshtein operations plus the
** swap of two neighbouring letters, the commonest typing slip. */
static size_t edit_distance(const std::string &a, const std::string &b)
{
    // The casts matter because std::tolower takes an int in the range of an unsigned char, while a
    // byte above 0x7F in a plain char may be negative.
    auto same = [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); };
    // d[i][j] is the distance between the first i letters of a and the first j of b, so row 0 and
    // column 0 are plain insertion and deletion counts.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        for (size_t j = 1; j <= b.size(); j++) {
            size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // "darw" against "draw" costs 1 through this step and 2 without it; a four-letter word
            // is allowed 1, so the suggestion depends on it.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::vector<std::string> nearest_names(const std::string &word, const std::vector<std::string> &candidates, size_t most)
{
    /* A third of the word's letters may be wrong, at least one, at most four. */
    size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 4);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string &c : candidates) {
        // The distance is never less than the difference in length, so these candidates need no
        // table.
        if (c.size() > word.size() + allowed || word.size() > c.size() + allowed)
            continue;
        size_t d = edit_distance(word, c);
        if (d <= allowed && std::none_of(near.begin(), near.end(), [&](const auto &n) { return n.second == c; }))
            near.emplace_back(d, c);
    }
    // Stable, so that equally distant names stay in the order of candidates.
    std::stable_sort(near.begin(), near.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (size_t k = 0; k < near.size() && k < most; k++)
        names.push_back(near[k].second);
    return names;
}

std::string did_you_mean(const std::string &word, const std::vector<std::string> &candidates)
{
    std::vector<std::string> names = nearest_names(word, candidates);
    if (names.empty())
        return "";
    std::string text = " (did you mean ";
    // Three names a, b and c come out as 'a', 'b' or 'c'.
    for (size_t k = 0; k < names.size(); k++)
        text += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + ("'" + names[k] + "'");
    return text + "?)";
}
