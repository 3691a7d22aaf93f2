/* listed_lines.h: checks of a command's output line by line: the line
** that holds a key, and the parts each such line must hold. */
#ifndef LISTED_LINES_H
#define LISTED_LINES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* The first line of text that holds key, or "" when none does. */
inline std::string line_with(const std::string &text, const std::string &key)
{
    size_t at = text.find(key);
    if (at == std::string::npos)
        return "";
    size_t start = text.rfind('\n', at);
    size_t end = text.find('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, (end == std::string::npos ? text.size() : end) - start);
}

struct ListedLine {
    const char *key;                 /* picks the line */
    std::vector<const char *> parts; /* each must be on it */
};

inline void expect_lines(const std::string &output, const std::vector<ListedLine> &lines)
{
    for (const ListedLine &row : lines) {
        std::string line = line_with(output, row.key);
        ASSERT_FALSE(line.empty()) << "no line with \"" << row.key << "\" in\n" << output;
        for (const char *part : row.parts)
            EXPECT_NE(line.find(part), std::string::npos) << "\"" << part << "\" not on the line\n" << line;
    }
}

#endif
