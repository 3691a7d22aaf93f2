/* report_files_test.cpp: the files the render commands write: PNG
** pictures of the gauge's state as the last update left it, strips, and
** the self-contained HTML report with its charts, pictures and trace. */
#include "report_fixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cstring>

PngPicture decode_png(const std::string &bytes)
{
    PngPicture p;
    int n = 0;
    unsigned char *data =
        stbi_load_from_memory((const unsigned char *)bytes.data(), (int)bytes.size(), &p.width, &p.height, &n, 3);
    if (!data) {
        p.width = p.height = 0;
        return p;
    }
    for (int i = 0; i < p.width * p.height; i++)
        p.pixels.push_back((uint32_t)data[3 * i] << 16 | (uint32_t)data[3 * i + 1] << 8 | data[3 * i + 2]);
    stbi_image_free(data);
    return p;
}

#define LAMP_GREEN   0x40FF40u /* bitmap 0x2003 */
#define STRIP_GROUND 0x080808u /* the face, and the dark lamp */

/* The ARM lamp's middle pixel, gauge point (75, 29), in a picture enlarged scale times. */
static uint32_t arm_lamp_pixel(const PngPicture &p, int scale)
{
    return p.at(75 * scale + scale / 2, 29 * scale + scale / 2);
}

class ReportFiles : public ReportScript {};

TEST_F(ReportFiles, PngShowsTheStateOfTheLastUpdate)
{
    run("module qorvand.gau\ninstall\ninitialize\nupdate\npng off.png\nclick 75 21\npng clicked.png scale 3\n"
        "update\npng armed.png scale 3\n");
    PngPicture off = decode_png(read_file(file("off.png")));
    ASSERT_EQ(off.width, 141);
    ASSERT_EQ(off.height, 43);
    EXPECT_EQ(arm_lamp_pixel(off, 1), STRIP_GROUND);
    /* The click changes the mode; the lamp shows it from the next update on. */
    PngPicture clicked = decode_png(read_file(file("clicked.png")));
    ASSERT_EQ(clicked.width, 423);
    ASSERT_EQ(clicked.height, 129);
    EXPECT_EQ(arm_lamp_pixel(clicked, 3), STRIP_GROUND);
    PngPicture armed = decode_png(read_file(file("armed.png")));
    ASSERT_EQ(armed.width, 423);
    EXPECT_EQ(arm_lamp_pixel(armed, 3), LAMP_GREEN);
    EXPECT_NE(trace.str().find("png " + file("armed.png") + " (423x129) after update 2"), std::string::npos)
        << trace.str();
}

TEST_F(ReportFiles, HsiPictureAndSubdirectory)
{
    run("module velkaro.gau\ninstall\ninitialize\nset display_power 1\nupdate 2\npng hsi/one.png scale 2\n");
    PngPicture p = decode_png(read_file(file("hsi/one.png")));
    EXPECT_EQ(p.width, 476);
    EXPECT_EQ(p.height, 478);
}

TEST_F(ReportFiles, PictureBeforeInstallIsAStepFailure)
{
    run("module qorvand.gau\n");
    std::string message;
    try {
        run("png early.png\n");
    } catch (const ScriptError &e) {
        message = e.what();
    }
    EXPECT_NE(message.find("test.txt:1: nothing to draw: the gauge has not installed its elements"), std::string::npos)
        << message;
    message.clear();
    try {
        run("install\nframe\n");
    } catch (const ScriptError &e) {
        message = e.what();
    }
    EXPECT_NE(message.find("test.txt:2: frame: no strip or report is open"), std::string::npos) << message;
}

TEST_F(ReportFiles, StripTakesEveryNthUpdateThenWrites)
{
    run("module qorvand.gau\ninstall\nstrip auto.png 3 2\nupdate 4\nclick 75 21\n");
    EXPECT_FALSE(std::filesystem::exists(file("auto.png"))) << "two frames of three so far";
    run("update 2\n");
    PngPicture p = decode_png(read_file(file("auto.png")));
    ASSERT_EQ(p.width, 3 * 141 + 2 * 4) << "three frames with gaps of 4";
    ASSERT_EQ(p.height, 43);
    /* Frames after updates 2, 4 and 6: the lamp is lit only in the third. */
    EXPECT_EQ(p.at(75, 29), STRIP_GROUND);
    EXPECT_EQ(p.at(145 + 75, 29), STRIP_GROUND);
    EXPECT_EQ(p.at(2 * 145 + 75, 29), LAMP_GREEN);
    EXPECT_NE(trace.str().find("3 frames, after updates 2, 4, 6"), std::string::npos) << trace.str();
}

TEST_F(ReportFiles, StripOfFrameLinesScaled)
{
    run("module qorvand.gau\ninstall\nupdate\nstrip manual.png scale 2\nframe\nclick 113 21\nupdate\nframe\n"
        "strip end\n");
    PngPicture p = decode_png(read_file(file("manual.png")));
    EXPECT_EQ(p.width, 2 * (2 * 141 + 4));
    EXPECT_EQ(p.height, 2 * 43);
    /* The ON lamp, gauge point (114, 29), lit in the second frame only. */
    EXPECT_EQ(p.at(2 * 114, 2 * 29), STRIP_GROUND);
    EXPECT_EQ(p.at(2 * (145 + 114), 2 * 29), LAMP_GREEN);
}

/* ---------------------------------------------------------------------
** HTML report
*/

/* The values of every src="..." and href="..." of the page.  (std::regex
** recurses once per character and would overflow the stack on the long
** base64 texts, hence the plain search.) */
static std::vector<std::string> link_values(const std::string &html)
{
    std::vector<std::string> values;
    for (const char *attribute : {" src=\"", " href=\""}) {
        for (size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1)) {
            size_t start = at + std::strlen(attribute);
            values.push_back(html.substr(start, html.find('"', start) - start));
        }
    }
    return values;
}

static std::string base64_decoded(const std::string &text)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const char *at = c == '=' || c == 0 ? nullptr : std::strchr(digits, c);
        if (!at)
            break;
        bits = bits << 6 | (uint32_t)(at - digits);
        if (++count % 4 == 0) {
            bytes += (char)(bits >> 16);
            bytes += (char)(bits >> 8);
            bytes += (char)bits;
            bits = 0;
        }
    }
    if (count % 4 == 2)
        bytes += (char)(bits >> 4);
    if (count % 4 == 3) {
        bytes += (char)(bits >> 10);
        bytes += (char)(bits >> 2);
    }
    return bytes;
}

/* Every data:image/png;base64 picture of the page, decoded, in page order. */
static std::vector<PngPicture> inline_pictures(const std::string &html)
{
    static const std::string prefix = "data:image/png;base64,";
    std::vector<PngPicture> pictures;
    for (const std::string &value : link_values(html))
        if (value.rfind(prefix, 0) == 0)
            pictures.push_back(decode_png(base64_decoded(value.substr(prefix.size()))));
    return pictures;
}

TEST_F(ReportFiles, ReportIsSelfContained)
{
    run("module qorvand.gau\nreport run.html \"A <torque> run\"\nplot torque_1:percent target_readout.value\n"
        "install\ninitialize\nset torque_1 percent 40\nclick 75 21\nupdate 3\necho --- the torque passes 50\n"
        "set torque_1 percent 60\nupdate 4\npng armed.png scale 2 Armed & engaged\nframe scale 3\n"
        "strip two.png\nframe\nupdate\nframe\nstrip end\nreport end\necho after the report\n");
    std::string html = read_file(file("run.html"));
    ASSERT_NE(html.find("</html>"), std::string::npos);
    /* Nothing to fetch: no URL of any scheme but data:, no external sheet or script. */
    EXPECT_EQ(html.find("http:"), std::string::npos);
    EXPECT_EQ(html.find("https:"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    for (const std::string &value : link_values(html))
        EXPECT_EQ(value.rfind("data:", 0), 0u) << value.substr(0, 80);
    EXPECT_NE(html.find("<title>A &lt;torque&gt; run</title>"), std::string::npos) << "the title is escaped";

    /* The chart: one line per value, a key event tick per event sent. */
    EXPECT_NE(html.find("<svg"), std::string::npos);
    size_t polylines = 0;
    for (size_t at = html.find("<polyline"); at != std::string::npos; at = html.find("<polyline", at + 1))
        polylines++;
    EXPECT_EQ(polylines, 2u);
    EXPECT_NE(html.find("update 4: key event 65598</title>"), std::string::npos) << "first event at update 4";
    EXPECT_NE(html.find("65598 (0x1003E, big raise): 3"), std::string::npos) << "events at updates 4, 6 and 8";

    /* Pictures: the png, the frame, the finished strip, in order and at their sizes. */
    std::vector<PngPicture> pictures = inline_pictures(html);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].width, 282);
    EXPECT_EQ(arm_lamp_pixel(pictures[0], 2), LAMP_GREEN);
    EXPECT_EQ(pictures[1].width, 423);
    EXPECT_EQ(pictures[2].width, 2 * 141 + 4);
    EXPECT_NE(html.find("Armed &amp; engaged"), std::string::npos);

    /* The trace as a table, with the update each line belongs to. */
    EXPECT_NE(html.find("<tr class=\"note\"><td class=\"u\">3</td><td>--- the torque passes 50</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"key\"><td class=\"u\">4</td><td>update 4: key event 65598 (0x1003E) value 0"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"click\"><td class=\"u\">0</td><td>click 75,21: area 4"), std::string::npos);
    /* After report end the trace goes on, to its own stream only. */
    EXPECT_EQ(html.find("after the report"), std::string::npos);
    EXPECT_NE(trace.str().find("after the report\n"), std::string::npos);
}

TEST_F(ReportFiles, ReportOpenAtTheEndIsWrittenWithTheRun)
{
    run("module velkaro.gau\nreport end_of_run.html\nplot heading compass_rose.turn\ninstall\n"
        "set heading 90\nupdate 2\nframe\n");
    EXPECT_FALSE(std::filesystem::exists(file("end_of_run.html")));
    end_run();
    std::string html = read_file(file("end_of_run.html"));
    EXPECT_NE(html.find("</html>"), std::string::npos);
    EXPECT_NE(html.find("<title>Run of test.txt</title>"), std::string::npos);
    EXPECT_EQ(inline_pictures(html).size(), 1u);
    EXPECT_EQ(inline_pictures(html)[0].width, 238);
}

/* Two runs on one trace stream, their reports closed in the other order
** than opened: every line still reaches the stream, and each report has
** the lines of its own run, of its own time. */
TEST_F(ReportFiles, ReportsOfTwoRunsOnOneStream)
{
    ScriptOptions options;
    options.output_dir = out;
    ScriptRun other(trace, options);
    run("report first.html\necho one\n");
    run_script(parse_script("report second.html\necho two\n"), other);
    run("report end\n");
    run_script(parse_script("echo three\nreport end\n"), other);
    trace << "four\n";
    std::string first = read_file(file("first.html")), second = read_file(file("second.html"));
    EXPECT_NE(first.find("<td>one</td>"), std::string::npos);
    EXPECT_EQ(first.find("<td>two</td>"), std::string::npos) << "another run's line";
    EXPECT_EQ(first.find("<td>three</td>"), std::string::npos);
    EXPECT_NE(second.find("<td>two</td>"), std::string::npos);
    EXPECT_NE(second.find("<td>three</td>"), std::string::npos);
    EXPECT_EQ(second.find("<td>one</td>"), std::string::npos);
    for (const char *line : {"one\n", "two\n", "three\n", "four\n"})
        EXPECT_NE(trace.str().find(line), std::string::npos) << line;
}
