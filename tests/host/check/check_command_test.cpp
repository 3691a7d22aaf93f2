/* check_command_test.cpp: panelhost check run as a gauge maker runs it,
** on the fixture modules (each fault named with its code, gauge and
** place), on the shipped modules (clean), on files that are no gauge
** module and on bad usage; its exit status, JSON and HTML report. */
#include "build_paths.h"
#include "child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Path of a file in the check's fixture folder. The tests write there as well as read: bad
// modules, reports and the .out files of the runs.
std::string fixture(const std::string &name)
{
    return std::string(CHECK_FIXTURE_DIR) + "/" + name;
}

/* panelhost check ARGS..., its status and output (both streams). */
ProgramResult run_check(const std::vector<std::string> &args, const std::string &output_name)
{
    // The arguments are quoted one at a time and appended, so an empty list gives the bare
    // command, as the NoModule case needs. output_name becomes the .out file handed to run_child;
    // tests that may run at the same time need different names.
    std::string line = quoted_command({built_file("panelhost.exe"), "check"});
    for (const std::string &a : args)
        line += " " + quoted_command({a});
    return run_child(line, fixture(output_name + ".out"));
}

std::string read_file(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, not as an error, so callers must
    // check the size or look for text they expect. Binary mode keeps the byte count exact, which
    // the truncated copies depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/* Lines of output that are findings of the given severity. */
std::vector<std::string> lines_starting(const std::string &output, const std::string &start)
{
    std::vector<std::string> out;
    std::istringstream in(output);
    // rfind with position 0 can match at the start of the line and nowhere else. Callers pass the
    // severity with its trailing space, "error ", so a summary such as "1 gauge checked
    // (pe.fixture): 1 error, 0 warnings" is not counted as a finding.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            out.push_back(line);
    return out;
}

// One command line and what it must give. In the table, status 0 means checked without errors, 1
// means errors were found, and 2 means the check could not be made: bad usage, no such gauge, or a
// file that is not a gauge module.
struct CommandCase {
    const char *name;
    std::vector<std::string> args;
    DWORD status;
    // Looked up in the whole output, in no particular order. Many parts stop at "module offset",
    // so that a fixture may be laid out differently without failing the case.
    std::vector<std::string> expected; /* each a part of some line of the output */
};

void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}
// The name serves twice, as the test's suffix and in the name of its .out file, so it must be
// unique and made of letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<CommandCase> &info)
{
    return info.param.name;
}

// The table is built on the first call, so it does not depend on the order in which static objects
// are initialised. Totals must follow the fixture: in TreeFaults, unknown-kind, tree-loop,
// shared-child, missing-bitmap, bitmap-format and tree-depth make the 6 errors, and
// bitmap-language the 1 warning. AllowedImport still expects 1, because allowing GetTickCount
// turns one warning into a note and leaves the fixture's errors standing.
const std::vector<CommandCase> &command_cases()
{
    // clang-format off
    static const std::vector<CommandCase> cases = {
        {"TreeFaults", {fixture("check_tree_faults.gau")}, 1,
         {"error unknown-kind: gauge unknown.kind, element 2 (kind 5), module offset",
          "error tree-loop: gauge tree.loop, element 3 (static image) child 1, module offset",
          "leads back to its ancestor element 1",
          "error shared-child: gauge shared.child, element 1 (static image) child 2, module offset",
          "error missing-bitmap: gauge missing.bitmap, element 2 (needle), module offset",
          "bitmap 0x3000 is not a bitmap resource of the module",
          "error bitmap-format: gauge wrong.bpp, element 2 (needle), module offset",
          "bitmap has 24 bits per pixel, not 8",
          "warning bitmap-language: gauge two.languages, element 2 (needle), module offset",
          "bitmap 0x1200 exists in 2 languages and none is neutral",
          "error tree-depth: gauge too.deep, element 65 (static image) child 1, module offset",
          "the tree is deeper than 64",
          "8 gauges checked (clean, unknown.kind, tree.loop, shared.child, missing.bitmap, wrong.bpp, two.languages,",
          "too.deep): 6 errors, 1 warning"}},
        {"OneGaugeByName", {fixture("check_tree_faults.gau"), "--gauge", "clean"}, 0,
         {"1 gauge checked (clean): 0 errors, 0 warnings"}},
        {"UnknownGaugeName", {fixture("check_tree_faults.gau"), "--gauge", "nope"}, 2,
         {"has no gauge \"nope\"; its gauges: clean, unknown.kind, tree.loop, shared.child, missing.bitmap, wrong.bpp",
          "wrong.bpp, two.languages, too.deep"}},
        {"LinkageFaults", {fixture("check_linkage_faults.gau")}, 1,
         {"error linkage: Linkage module_id, module offset", "module_id is 0x14, not 0x13",
          "error linkage: Linkage module_init, module offset", "module_init is 0x10, not an address in the module's code",
          "warning reserved-word: Linkage word 5", "reserved word is 0x7, not 0",
          "warning import-table: ImportTable entry 1", "the services word is",
          "error version: gauge bad.form, gauge header", "version is 600, not 610",
          "warning size-mm: gauge bad.form", "size_mm is 0 mm",
          "error routine: gauge bad.form, kill routine", "kill_routine is 0x0 (null)",
          "warning reserved-word: gauge bad.form, gauge header word 14",
          "error element-size: gauge bad.form, element 2 (string) max_length", "max_length is -1",
          "error font-face: gauge bad.form, element 2 (string) font_face",
          "warning element-size: gauge bad.form, element 2 (string) box", "the text box is 0 x 0",
          "error element-size: gauge bad.form, element 3 (icon)", "image_count is 0",
          "error pointer-outside: gauge bad.form, element 4 (needle) value callback, module offset",
          "value callback is 0x10, not an address in the module's code",
          "error pointer-outside: gauge bad.form, element 5 (static image) children, module offset",
          "the children array at 0x20 has no null end in the module's data",
          "warning outside-background: gauge bad.form, element 6 (string), module offset",
          "its box (200, 10) 20 x 10 lies wholly off the 80 x 48 background"}},
        {"FileAndCodeFaults", {fixture("check_pe_faults.gau")}, 1,
         {"error tls: TLS directory", "thread-local storage directory",
          "warning import: import KERNEL32.dll!GetTickCount: timing:",
          "warning import: import KERNEL32.dll!HeapAlloc: allocation:",
          "error instruction: code, module offset",
          "SSE movaps/movapd (0F 28) at", "SSE2 add/mul ps pd ss sd (F2 0F 58) at", "(2 in all)",
          "SSSE3 pshufb/phadd/pmaddubsw/pabs (66 0F 38 00)", "AVX VEX-encoded (VEX 0F 58)"}},
        {"AllowedImport", {fixture("check_pe_faults.gau"), "--allow-import", "kernel32.dll!GetTickCount"}, 1,
         {"note import: import KERNEL32.dll!GetTickCount: timing:", "allowed by --allow-import"}},
        {"NoRelocations", {fixture("check_no_relocs.gau")}, 1,
         {"error no-relocations: base relocations: the module has no base relocations",
          "1 gauge checked (pe.fixture): 1 error, 0 warnings"}},
        {"TextFile", {fixture("not_a_module.txt")}, 2,
         {"not a gauge module: a text file (it starts \"just some text, \"), not a Windows module"}},
        {"Directory", {CHECK_FIXTURE_DIR}, 2, {"not a gauge module: not a file: a directory"}},
        {"NoSuchFile", {fixture("nothing_here.gau")}, 2, {"not a gauge module: no such file"}},
        {"Program", {built_file("panelhost.exe")}, 2, {"not a gauge module: a PE program (an .exe), not a DLL"}},
        {"DllWithoutLinkage", {std::string(PANEL_HOST_FIXTURE_DIR) + "/fake_no_linkage.gau"}, 2,
         {"not a gauge module: it exports no Linkage (its exports: ImportTable)"}},
        {"TruncatedInHeaders", {fixture("truncated_headers.gau")}, 2, {"not a gauge module: truncated: the file is 200 bytes"}},
        {"TruncatedInSections", {fixture("truncated_sections.gau")}, 2,
         {"not a gauge module: truncated: the file is 4000 bytes, its section"}},
        {"NoModule", {}, 2, {"panelhost check: which module? name a .gau file", "usage: panelhost check MODULE.gau"}},
        {"BadNumber", {built_file("qorvand.gau"), "--budget-us", "soon"}, 2,
         {"--budget-us takes a whole number from 1 to 10000000, not \"soon\""}},
        {"BadVar", {built_file("qorvand.gau"), "--var", "0x88=float"}, 2,
         {"--var takes TOKEN=double, TOKEN=integer or TOKEN=text, not \"0x88=float\""}},
        {"BadAllowImport", {built_file("qorvand.gau"), "--allow-import", "GetTickCount"}, 2,
         {"--allow-import takes DLL!NAME"}},
        {"UnknownOption", {built_file("qorvand.gau"), "--fast", "1"}, 2, {"unknown option --fast"}},
    };
    // clang-format on
    return cases;
}

/* The bad files the cases above read, made from the built modules. */
class CheckCommand : public ::testing::TestWithParam<CommandCase> {
protected:
    // Runs once before the first case of the suite, so the files are there even when a filter
    // picks a single case.
    static void SetUpTestSuite()
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a child process opens it. The same holds for the two truncated copies.
        std::ofstream(fixture("not_a_module.txt"), std::ios::binary) << "just some text, no module\n";
        std::string module = read_file(built_file("qorvand.gau"));
        // substr quietly returns less when the string is short, so a module of 4000 bytes or fewer
        // would yield a copy that is not truncated. A module that could not be read has size 0 and
        // stops here too.
        ASSERT_GT(module.size(), 4000u);
        // The expected messages quote these sizes: 200 bytes must end inside the headers, 4000
        // after them but before the end of the section data. Change a length here and its case in
        // the table together.
        std::ofstream(fixture("truncated_headers.gau"), std::ios::binary) << module.substr(0, 200);
        std::ofstream(fixture("truncated_sections.gau"), std::ios::binary) << module.substr(0, 4000);
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckCommand, ::testing::ValuesIn(command_cases()), case_name);

TEST_P(CheckCommand, SaysWhatIsWrongAndExitsWithItsStatus)
{
    const CommandCase &c = GetParam();
    ProgramResult r = run_check(c.args, std::string("check_") + c.name);
    EXPECT_EQ(r.status, c.status) << r.output;
    // Not fatal, so one run lists all the missing parts.
    for (const std::string &part : c.expected)
        EXPECT_NE(r.output.find(part), std::string::npos) << "missing: " << part << "\n" << r.output;
}

/* Both shipped modules come out clean: no error and no warning.  The
** time budget is lifted: a call's time depends on the machine's load (the
** suite runs in parallel), and times are for the benchmarks to judge. */
TEST(CheckShippedModules, AreClean)
{
    for (const char *name : {"qorvand", "velkaro"}) {
        // 10000000 is the top of the range that the BadNumber case shows for --budget-us.
        ProgramResult r =
            run_check({module_path(name), "--budget-us", "10000000"}, std::string("check_shipped_") + name);
        EXPECT_EQ(r.status, 0u) << r.output;
        // Status 0 does not rule out warnings, as the plain gauges below show, so both severities
        // are counted from the output. The "1 gauge checked" test then makes sure that the absence
        // of findings does not come from a run that checked nothing.
        EXPECT_EQ(lines_starting(r.output, "error ").size(), 0u) << r.output;
        EXPECT_EQ(lines_starting(r.output, "warning ").size(), 0u) << r.output;
        EXPECT_NE(r.output.find("1 gauge checked"), std::string::npos) << r.output;
    }
}

/* Plain C gauges, correct with exceptions masked as the simulator runs:
** both halves of the check together find no error, and the traps of the
** unmasked pass come as warnings that say so. */
TEST(CheckPlainGauges, HaveNoError)
{
    for (const char *name : {"plain_hsi", "plain_torque"}) {
        ProgramResult r = run_check({std::string(PLAIN_GAUGE_DIR) + "/" + name + ".gau", "--budget-us", "10000000"},
                                    std::string("check_") + name);
        EXPECT_EQ(r.status, 0u) << r.output;
        EXPECT_EQ(lines_starting(r.output, "error ").size(), 0u) << r.output;
        std::vector<std::string> warnings = lines_starting(r.output, "warning x87-trap: ");
        // Fatal, because warnings[0] is read next. The wording is tested on the first trap
        // warning; warnings with other codes are neither counted nor refused.
        ASSERT_FALSE(warnings.empty()) << r.output;
        EXPECT_NE(warnings[0].find("traps only if another add-on unmasks invalid-operation exceptions"),
                  std::string::npos)
            << r.output;
    }
}

/* The fixture with several gauges has no finding on its clean one. */
TEST(CheckSeveralGauges, FaultsStayWithTheirGauge)
{
    ProgramResult r = run_check({fixture("check_tree_faults.gau")}, "check_several");
    // The comma ties the search to findings, which read "gauge NAME, place". The summary also
    // names the gauge, but as "gauges checked (clean, ...", which this text does not match.
    EXPECT_EQ(r.output.find("gauge clean,"), std::string::npos) << r.output;
    // The same pattern must be found for the seven faulty gauges, which shows that its absence for
    // the clean one is not due to a change in the output's form.
    for (const char *gauge :
         {"unknown.kind", "tree.loop", "shared.child", "missing.bitmap", "wrong.bpp", "two.languages", "too.deep"})
        EXPECT_NE(r.output.find(std::string("gauge ") + gauge + ","), std::string::npos) << gauge;
}

TEST(CheckOutputs, JsonAndReportHoldTheFindings)
{
    std::string json = fixture("check_tree_faults.json"), report = fixture("check_tree_faults.html");
    // Files left by an earlier run would otherwise satisfy the checks below even if this run wrote
    // nothing.
    std::remove(json.c_str());
    std::remove(report.c_str());
    ProgramResult r =
        run_check({fixture("check_tree_faults.gau"), "--json", json, "--report", report}, "check_outputs");
    EXPECT_EQ(r.status, 1u) << r.output;
    std::string j = read_file(json);
    // The same 6 errors as in the TreeFaults case. The comma after the number keeps 60 from
    // passing as 6.
    EXPECT_NE(j.find("\"errors\": 6,"), std::string::npos) << j;
    // Matched as one run of text, so the order of the keys and the spacing between them are part
    // of what is tested.
    EXPECT_NE(j.find("{\"severity\": \"error\", \"code\": \"tree-loop\", \"gauge\": \"tree.loop\", \"where\": "
                     "\"element 3 (static image) child 1\""),
              std::string::npos)
        << j;
    std::string html = read_file(report);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<img alt=\"gauge tree.loop\""), std::string::npos);
    // Element 3 is where the tree-loop error lies, so the picture must mark the same element that
    // the finding names.
    EXPECT_NE(html.find("outlined: element 3"), std::string::npos);
    EXPECT_NE(html.find("<td>tree-loop</td>"), std::string::npos);
    EXPECT_EQ(html.find("src=\"http"), std::string::npos) << "the report links nothing";
}

TEST(CheckOutputs, JsonToStandardOutput)
{
    ProgramResult r = run_check({module_path("qorvand"), "--json", "-"}, "check_json_stdout");
    EXPECT_EQ(r.status, 0u) << r.output;
    // The name here is the one the gauge carries inside the module, not the file name qorvand.
    // Parts are searched for, not the whole output, so other text may stand around the JSON.
    EXPECT_NE(r.output.find("\"gauges\": [\"QOR.vand\"],"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"errors\": 0,"), std::string::npos) << r.output;
}

} // namespace

/* The kinds come from the catalogue, beside the module or given with
** --vars: then no token is left to serve as a double and to ask about. */
TEST(CheckCatalogue, KindsFromTheCatalogueLeaveNoTokenUnknown)
{
    // The copy has another folder and another file name, so the velkaro catalogue is no longer
    // beside it. That makes the first run report unknown tokens, the state the later runs are
    // compared with.
    std::string bare = fixture("velkaro_without_catalogue.gau");
    // FALSE lets the copy replace one left by an earlier run.
    ASSERT_TRUE(CopyFileA(module_path("velkaro").c_str(), bare.c_str(), FALSE));
    ProgramResult r = run_check({bare}, "check_no_catalogue");
    EXPECT_NE(r.output.find("unknown-token"), std::string::npos) << r.output;
    // Two ways to the same catalogue: named for the bare copy, and found beside the module in its
    // own folder. The first path is relative, so the test must run in the source folder.
    for (const std::vector<std::string> &args : {
             std::vector<std::string>{bare,                "--vars", "hsi/velkaro.vars"},
             std::vector<std::string>{module_path("velkaro")}
    }) {
        r = run_check(args, "check_catalogue");
        EXPECT_EQ(r.status, 0u) << r.output;
        EXPECT_EQ(r.output.find("unknown-token"), std::string::npos) << r.output;
    }
    // A catalogue that was asked for and cannot be read ends the command with status 2; the check
    // does not go on without it, as it does in the first run, where none was named.
    r = run_check({bare, "--vars", "no/such.vars"}, "check_no_vars");
    EXPECT_EQ(r.status, 2u) << r.output;
    EXPECT_NE(r.output.find("no/such.vars: cannot read the variable catalogue"), std::string::npos) << r.output;
}
