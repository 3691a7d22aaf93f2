/* var_kinds_test.cpp: the rows of the variable kinds: what reads as a
** kind and what does not, the lists made from them, and the documents
** that list the kinds naming each one. */
#include "services/var_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(VarKindRows, ReadByNameOrSetWordOnly)
{
    for (const VarKindRow &row : var_kind_rows) {
        VarKind kind = row.kind == VarKind::Text ? VarKind::Double : VarKind::Text;
        EXPECT_TRUE(parse_var_kind(row.name, &kind) && kind == row.kind) << row.name;
        EXPECT_STREQ(var_kind_name(row.kind), row.name);
        kind = row.kind == VarKind::Text ? VarKind::Double : VarKind::Text;
        EXPECT_TRUE(var_kind_of_set_word(row.set_word, &kind) && kind == row.kind) << row.set_word;
    }
    /* A name in another case, with a blank, or a set word that is no name
    ** (int), is not a kind, and leaves what it was given alone. */
    for (const char *word : {"Integer", "TEXT", "double ", "", "int", "texts", "float"}) {
        VarKind kind = VarKind::Text;
        EXPECT_FALSE(parse_var_kind(word, &kind)) << "'" << word << "'";
        EXPECT_EQ(kind, VarKind::Text) << "'" << word << "'";
    }
    VarKind kind = VarKind::Text;
    EXPECT_FALSE(var_kind_of_set_word("integer", &kind));
    EXPECT_EQ(kind, VarKind::Text);
}

TEST(VarKindRows, Lists)
{
    EXPECT_EQ(var_kind_list("TOKEN=", ", ", " or "), "TOKEN=double, TOKEN=integer or TOKEN=text");
    EXPECT_EQ(var_kind_list("", "|", "|"), "double|integer|text");
    EXPECT_EQ(var_kind_list(&VarKindRow::set_word, "", "|", "|"), "double|int|text");
}

static std::string file_text(const char *path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/* The pages that list the kinds (a catalogue's KIND column, --var, the
** words of `set`) name every row, so a kind added is a kind documented. */
TEST(VarKindRows, TheDocumentsNameEveryKind)
{
    const std::string scenarios = file_text("scenarios/README.md"), guide = file_text("docs/writing-a-gauge.md"),
                      readme = file_text("README.md");
    ASSERT_FALSE(scenarios.empty() || guide.empty() || readme.empty()) << "tests run in the source folder";
    size_t kind_row = scenarios.find("| `KIND` |");
    ASSERT_NE(kind_row, std::string::npos);
    std::string kind_line = scenarios.substr(kind_row, scenarios.find('\n', kind_row) - kind_row);
    for (const VarKindRow &row : var_kind_rows) {
        std::string name = std::string("`") + row.name + "`";
        EXPECT_NE(kind_line.find(name), std::string::npos) << "scenarios/README.md's KIND column: " << row.name;
        EXPECT_NE(guide.find(name), std::string::npos) << "docs/writing-a-gauge.md: " << row.name;
        std::string word = row.set_word;
        EXPECT_TRUE(scenarios.find("`set VAR " + word + " ") != std::string::npos ||
                    scenarios.find("/ `" + word + " ") != std::string::npos)
            << "scenarios/README.md's set line: " << word;
    }
    EXPECT_NE(readme.find("TOKEN=" + var_kind_list("", "|", "|")), std::string::npos) << "README.md's --var";
}
