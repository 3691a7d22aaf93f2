/* fault_report_test.cpp: a gauge that faults inside panelhost.exe is
** reported by routine, element or handler, with the exception code and
** where in the module it happened, and the host exits with status 4; the
** parent gets the same as a record, from which the text was printed.
** The fixture fault_fixture.gau faults on demand (fixtures/). */
#include "base/child_run.h"
#include "base/fault_report.h"
#include "panelhost_child.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

struct FaultRow {
    const char *place;
    const char *script;  /* after "module fault_fixture.gau" */
    const char *says[4]; /* fragments of the report, in order */
    /* The record: */
    uint32_t code;
    const char *module; /* of the faulting instruction; "" for none */
    const char *inner;  /* the innermost call */
};

static const FaultRow fault_rows[] = {
    {"value callback, null write",
     "install\nset 0x901 1\nupdate\n",            {"the gauge faulted: access violation (0xC0000005) writing address 0x00000000 at 0x", "(fault_fixture.gau+0x",
      "  in the value callback of needle element 2\n"
      "  in the host service update_elements\n"
      "  in the update routine (update 1)\n"},
     0xC0000005, "fault_fixture.gau",
     "value callback of needle element 2"       },
    {"string callback, ud2",
     "install\nupdate 2\nset 0x902 2\nupdate\n",  {"the gauge faulted: illegal instruction (0xC000001D) at 0x", "(fault_fixture.gau+0x",
      "  in the string callback of string element 3\n"
      "  in the host service update_elements\n"
      "  in the update routine (update 3)\n"},
     0xC000001D, "fault_fixture.gau",
     "string callback of string element 3"      },
    {"mouse handler, division by zero",
     "set 0x903 3\ninstall\nupdate\nclick 5 5\n", {"the gauge faulted: integer divide by zero (0xC0000094) at 0x", "(fault_fixture.gau+0x",
      "  in the mouse handler of click area 2 (0,0 10x10)\n"},
     0xC0000094, "fault_fixture.gau",
     "mouse handler of click area 2 (0,0 10x10)"},
    {"value callback, call through a null pointer",
     "install\nset 0x901 5\nupdate\n",            {"the gauge faulted: access violation (0xC0000005) executing address 0x00000000 at 0x00000000 (in no loaded "
      "module)\n"
      "  the gauge called address 0 from fault_fixture.gau+0x",
      ": a null function pointer of its own\n", "  in the value callback of needle element 2\n"},
     0xC0000005, "",
     "value callback of needle element 2"       },
    {"initialize routine, stack overflow",
     "set 0x904 4\ninstall\ninitialize\n",        {"the gauge faulted: stack overflow (0xC00000FD) at 0x", "(fault_fixture.gau+0x", "  in the initialize routine\n"},
     0xC00000FD, "fault_fixture.gau",
     "initialize routine"                       },
};

TEST(FaultReport, NamesWhereTheGaugeFaultedAndExitsWithFour)
{
    for (const FaultRow &row : fault_rows) {
        SCOPED_TRACE(row.place);
        ProgramResult r =
            run_panelhost(std::string("module fault_fixture.gau\n") + row.script, "fault_report_script.txt");
        EXPECT_EQ(r.status, (DWORD)GAUGE_FAULT_EXIT_CODE) << r.output;
        size_t at = 0;
        for (const char *fragment : row.says) {
            if (!fragment)
                break;
            size_t found = r.output.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << "missing, in order: " << fragment << "\n" << r.output;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_EQ(r.output.find("panelhost.exe+"), std::string::npos) << "never blames the host\n" << r.output;
        ASSERT_TRUE(r.has_fault) << "no record for the parent\n" << r.output;
        const FaultRecord &f = r.fault;
        EXPECT_EQ(f.cause, FaultCause::Exception);
        EXPECT_EQ(f.code, row.code);
        EXPECT_STREQ(f.module, row.module);
        ASSERT_NE(f.innermost(), nullptr);
        EXPECT_STREQ(f.innermost()->what, row.inner);
        static char text[8192];
        format_fault_text(f, text, sizeof text);
        EXPECT_NE(r.output.find(text), std::string::npos) << "the text is not the record's:\n" << text;
        /* What ran before the fault is all there. */
        EXPECT_NE(r.output.find("install (install_arg "), std::string::npos) << r.output;
    }
}

TEST(FaultReport, AGaugeThatDoesNotFaultRunsNormally)
{
    ProgramResult r = run_panelhost("module fault_fixture.gau\ninstall\ninitialize\nupdate 3\nclick 5 5\nkill\n",
                                    "fault_report_script.txt");
    EXPECT_EQ(r.status, 0u) << r.output;
    EXPECT_EQ(r.output.find("faulted"), std::string::npos) << r.output;
}

/* A child that ends without writing a record (one that is not the host,
** or one killed while it reported) leaves the parent none; a file that is
** not a whole record is none either. */
TEST(FaultRecord, AChildThatWritesNoneLeavesNone)
{
    ChildRunOptions o;
    o.command_line = "cmd.exe /c exit 4";
    ChildRunResult r = child_run(o);
    ASSERT_TRUE(r.started) << r.failure;
    EXPECT_EQ(r.status, (unsigned long)GAUGE_FAULT_EXIT_CODE);
    EXPECT_FALSE(r.has_fault);
}

TEST(FaultRecord, OnlyAWholeFileIsARecord)
{
    std::string path = fixture_file("fault_record_test.bin");
    SetEnvironmentVariableA(FAULT_RECORD_VARIABLE, path.c_str());
    claim_fault_record_file();
    char left[8];
    EXPECT_EQ(GetEnvironmentVariableA(FAULT_RECORD_VARIABLE, left, sizeof left), 0u) << "a child would inherit it";
    FaultRecord written{};
    written.code = 0xC0000005;
    std::memset(written.kind, 'x', sizeof written.kind); /* no end in the array */
    written.frame_count = 99;
    write_fault_record(written);
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    FaultRecord read{};
    ASSERT_TRUE(read_fault_record(path, read));
    EXPECT_EQ(read.code, 0xC0000005u);
    EXPECT_EQ(std::strlen(read.kind), sizeof read.kind - 1) << "its texts end inside their arrays";
    EXPECT_EQ(read.frame_count, FAULT_RECORD_FRAMES);

    std::string wrong_tag = whole;
    wrong_tag[0] ^= 1;
    const std::pair<const char *, std::string> not_records[] = {
        {"empty",     ""            },
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"longer",           whole + "x"                 },
        {"its tag",           wrong_tag},
    };
    for (const auto &[what, bytes] : not_records) {
        std::ofstream(path, std::ios::binary) << bytes;
        EXPECT_FALSE(read_fault_record(path, read)) << what;
    }
    EXPECT_FALSE(read_fault_record(path + ".none", read)) << "no file";
    std::remove(path.c_str());
}
