/* host_text_test.cpp: the one reader of the whole numbers a user gives
** (options, tokens, SOURCE_DATE_EPOCH) and how a bad one is told. */
#include "base/host_text.h"

#include <gtest/gtest.h>

// Runs host_whole_number over a table of texts and ranges, checking both its verdict and the
// number it leaves behind the pointer, then checks the sentence host_whole_number_wanted builds
// for a refused option.
TEST(HostWholeNumber, DecimalOrHexWithinItsRangeAndNothingElse)
{
    // The largest unsigned long long, so a row with this upper bound is refused for its form or
    // for overflow, not for its range.
    const unsigned long long all = ~0ull;
    struct Row {
        const char *text;
        // Both ends belong to the range: from 1 to 16, "16" is read while "17" and "0" are
        // refused.
        unsigned long long low, high;
        bool read;
        unsigned long long value;
    };
    // clang-format off
    const Row rows[] = {
        {"0",                     0, 16,  true,  0  },
        {"16",                    1, 16,  true,  16 },
        {"17",                    1, 16,  false, 0  },
        {"0",                     1, 16,  false, 0  },
        {"010",                   0, 100, true,  10 }, /* decimal, never octal */
        {"0x1F",                  0, 100, true,  31 },
        {"0X1f",                  0, 100, true,  31 },
        {"18446744073709551615",  0, all, true,  all},
        {"0xFFFFFFFFFFFFFFFF",    0, all, true,  all},
        {"18446744073709551616",  0, all, false, 0  }, /* one past: not wrapped round */
        {"0x10000000000000000",   0, all, false, 0  },
        {"",                      0, all, false, 0  },
        {"0x",                    0, all, false, 0  },
        {"-1",                    0, all, false, 0  },
        {"+1",                    0, all, false, 0  },
        {" 1",                    0, all, false, 0  },
        {"1 ",                    0, all, false, 0  },
        {"1e3",                   0, all, false, 0  },
        {"0x1g",                  0, all, false, 0  },
        {"12abc",                 0, all, false, 0  },
    };
    // clang-format on
    for (const Row &row : rows) {
        // Set afresh for each row to a number no row expects, so a refused text that still stored
        // something shows: after "17" n must be 12345, after "16" it must be 16.
        unsigned long long n = 12345;
        EXPECT_EQ(host_whole_number(row.text, row.low, row.high, &n), row.read) << '"' << row.text << '"';
        EXPECT_EQ(n, row.read ? row.value : 12345) << '"' << row.text << "\" is left alone unless read";
    }
    // The refused text is x"1; its quote must come out as \x22, the character's hex code, followed
    // by the plain 1.
    EXPECT_EQ(host_whole_number_wanted("--scale", "x\"1", 1, 16),
              "--scale takes a whole number from 1 to 16, not \"x\\x221\"");
}
