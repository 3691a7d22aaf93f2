/* fault_report_test.cpp: a gauge that faults inside panelhost.exe is
** reported by routine, element or handler, with the exception code and
** where in the module it happened, and the host exits with status 4.
** The fixture fault_fixture.gau faults on demand (fixtures/). */
#include "base/fault_report.h"
#include "panelhost_child.h"

#include <gtest/gtest.h>

struct FaultRow {
    const char *place;
    const char *script;  /* after "module fault_fixture.gau" */
    const char *says[4]; /* fragments of the report, in order */
};

static const FaultRow fault_rows[] = {
    {"value callback, null write",
     "install\nset 0x901 1\nupdate\n",            {"the gauge faulted: access violation (0xC0000005) writing address 0x00000000 at 0x", "(fault_fixture.gau+0x",
      "  in the value callback of needle element 2\n"
      "  in the host service update_elements\n"
      "  in the update routine (update 1)\n"}                                                   },
    {"string callback, ud2",
     "install\nupdate 2\nset 0x902 2\nupdate\n",  {"the gauge faulted: illegal instruction (0xC000001D) at 0x", "(fault_fixture.gau+0x",
      "  in the string callback of string element 3\n"
      "  in the host service update_elements\n"
      "  in the update routine (update 3)\n"}                                         },
    {"mouse handler, division by zero",
     "set 0x903 3\ninstall\nupdate\nclick 5 5\n", {"the gauge faulted: integer divide by zero (0xC0000094) at 0x", "(fault_fixture.gau+0x",
      "  in the mouse handler of click area 2 (0,0 10x10)\n"}                        },
    {"value callback, call through a null pointer",
     "install\nset 0x901 5\nupdate\n",            {"the gauge faulted: access violation (0xC0000005) executing address 0x00000000 at 0x00000000 (in no loaded "
      "module)\n"
      "  the gauge called address 0 from fault_fixture.gau+0x",
      ": a null function pointer of its own\n", "  in the value callback of needle element 2\n"}},
    {"initialize routine, stack overflow",
     "set 0x904 4\ninstall\ninitialize\n",        {"the gauge faulted: stack overflow (0xC00000FD) at 0x", "(fault_fixture.gau+0x",
      "  in the initialize routine\n"}                                                      },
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
