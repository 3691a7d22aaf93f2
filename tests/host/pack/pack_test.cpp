/* pack_test.cpp: the pieces of the simmer's zip: SHA-256 about the
** padding's block edges, CRC-32, DOS dates at the format's ends, the
** README's fields and the entries' order.
*/
#include "pack/gauge_zip.h"
#include "pack/sha256.h"
#include "pack/zip_writer.h"

#include <gtest/gtest.h>

namespace {

/* n bytes of a fixed pattern. */
std::string pattern(size_t n)
{
    // The bytes run 1, 8, 15 and so on. As 7 and 256 share no factor, the pattern repeats only
    // after 256 bytes, so neighbouring 64-byte blocks differ and a block skipped or hashed twice
    // shows up.
    std::string s;
    for (size_t k = 0; k < n; k++)
        s += (char)((k * 7 + 1) % 256);
    return s;
}

TEST(Sha256, DigestsAboutTheBlockEdges)
{
    struct Case {
        size_t length;
        const char *digest;
    };
    /* 55 and 56 bytes: the length still fits the last block, or no longer. */
    const Case cases[] = {
        {0,    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {3,    "ce562c676ea7aba9812f54db146b0096011bf3e423edfb0a6f8fb2b02674a801"},
        {55,   "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
        {56,   "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
        {63,   "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
        {64,   "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
        {65,   "9f7dc47107b750a1f3d35db5d9547f24ef40da5b731b9540d4f43710a154f6c9"},
        {1000, "095ecb62e30793ab4b954cd6a0586d0cc91f7ea5b1332694d8da780e98676d78"},
    };
    // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 fills exactly 64, while 56
    // spills into a second block. At 64 the data fills its block and the padding needs one of its
    // own.
    for (const Case &c : cases)
        EXPECT_EQ(sha256_hex(pattern(c.length)), c.digest) << c.length << " bytes";
}

TEST(ZipWriter, CrcOfTheCheckString)
{
    // This is the published check value of the common CRC-32, the one zip files use.
    EXPECT_EQ(zip_crc32("123456789"), 0xCBF43926u);
    // The register's starting value and the final inversion cancel out when there are no bytes.
    EXPECT_EQ(zip_crc32(""), 0u);
}

TEST(ZipWriter, DatesKeptWithinTheFormat)
{
    // The input counts seconds from the start of 1970; the other fields are the date and time
    // expected after unpacking.
    struct Case {
        int64_t seconds;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {0,          1980, 1,  1,  0,  0,  0 }, /* before 1980: its first moment */
        {946684800,  2000, 1,  1,  0,  0,  0 },
        {1700000001, 2023, 11, 14, 22, 13, 20}, /* two-second steps */
        {951782400,  2000, 2,  29, 0,  0,  0 }, /* a leap day */
        {9999999999, 2107, 12, 31, 23, 59, 58}, /* past 2107: its last */
    };
    for (const Case &c : cases) {
        // The date word holds year - 1980 from bit 9, the month from bit 5 and the day below. The
        // time word holds the hour from bit 11, the minute from bit 5 and half the seconds below.
        // 22:13:21 therefore stores 10 and reads back as 20 seconds. Seven bits of year reach 1980
        // + 127 = 2107.
        ZipDate d = zip_date_of(c.seconds);
        EXPECT_EQ((d.date >> 9) + 1980, c.year) << c.seconds;
        EXPECT_EQ((d.date >> 5) & 15, c.month) << c.seconds;
        EXPECT_EQ(d.date & 31, c.day) << c.seconds;
        EXPECT_EQ(d.time >> 11, c.hour) << c.seconds;
        EXPECT_EQ((d.time >> 5) & 63, c.minute) << c.seconds;
        EXPECT_EQ((d.time & 31) * 2, c.second) << c.seconds;
    }
}

GaugeZipInput two_modules(const std::string &readme)
{
    GaugeZipInput in;
    in.version = "2.1";
    in.docs_folder = "my-gauges";
    in.readme_template = readme;
    // "b" comes before "a" so that sorting the modules would be noticed. The first has its flag
    // set and a catalogue text, the second has neither.
    in.modules.push_back({"b.gau", "B", true, "var 1 x double - x\n"});
    in.modules.push_back({"a.gau", "A", false, ""});
    return in;
}

TEST(GaugeZip, EntriesInTheGivenOrderWithCatalogueReadmeAndSums)
{
    std::vector<ZipEntry> entries =
        gauge_zip_entries(two_modules("v@VERSION@ in @DOCS@\n@FILES@\nmail a@b.c @ home\n"));
    std::vector<std::string> names;
    for (const ZipEntry &e : entries)
        names.push_back(e.name);
    // The catalogue follows its own module, and "a" gets none. The sums come last because they
    // cover the entries before them.
    EXPECT_EQ(names, (std::vector<std::string>{"Gauges/b.gau", "Gauges/b.vars", "Gauges/a.gau",
                                               "Docs/my-gauges/README.TXT", "Docs/my-gauges/SHA256SUMS"}));
    // The README is written for Windows, with backslashes and CRLF, and its file list includes
    // itself and the sums. The last line shows that a lone @ or one in a mail address is not taken
    // for a field.
    EXPECT_EQ(entries[3].bytes, "v2.1 in Docs\\my-gauges\r\n"
                                "  Gauges\\b.gau\r\n  Gauges\\b.vars\r\n  Gauges\\a.gau\r\n"
                                "  Docs\\my-gauges\\README.TXT\r\n  Docs\\my-gauges\\SHA256SUMS\r\n"
                                "mail a@b.c @ home\r\n");
    // The sums keep forward slashes and LF. The README's digest is taken over its finished bytes,
    // after the fields are filled, and the sums file leaves itself out, as it cannot hold its own
    // digest.
    EXPECT_EQ(entries[4].bytes, sha256_hex("B") + "  Gauges/b.gau\n" + sha256_hex("var 1 x double - x\n") +
                                    "  Gauges/b.vars\n" + sha256_hex("A") + "  Gauges/a.gau\n" +
                                    sha256_hex(entries[3].bytes) + "  Docs/my-gauges/README.TXT\n");
}

TEST(GaugeZip, AFieldPackDoesNotFillIsRefusedByName)
{
    try {
        gauge_zip_entries(two_modules("version @VERSON@\n"));
        // Reached only if nothing was thrown.
        FAIL() << "a misspelt field was shipped as it stands";
    } catch (const HostError &e) {
        EXPECT_EQ(e.kind(), EXIT_USAGE);
        EXPECT_NE(std::string(e.what()).find("@VERSON@"), std::string::npos) << e.what();
    }
}

TEST(GaugeZip, LineEndsAndDocsFolder)
{
    // A lone LF and a lone CR both become CRLF, while an existing CRLF is not doubled.
    EXPECT_EQ(crlf_text("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    // The folder, the extension and the "-1.0.0" suffix are dropped. The next cases show that
    // backslashes and an upper-case extension work as well, and that a name made of nothing but
    // the version is kept, so the folder name does not end up empty.
    EXPECT_EQ(docs_folder_of("out/panel-gauges-1.0.0.zip", "1.0.0"), "panel-gauges");
    EXPECT_EQ(docs_folder_of("C:\\x\\Mine.ZIP", "1.0.0"), "Mine");
    EXPECT_EQ(docs_folder_of("1.0.0.zip", "1.0.0"), "1.0.0");
}

} // namespace
