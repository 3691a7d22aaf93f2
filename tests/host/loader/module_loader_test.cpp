/* module_loader_test.cpp: what the loader says about files that are not
** gauge modules, and that it serves one session at a time. */
#include "build_paths.h"
#include "fixture_paths.h"
#include "services/panel_host.h"

#include <gtest/gtest.h>

#include <cstdio>

// The expected text is what follows the path; the path itself is checked separately because it
// depends on where the fixtures lie.
struct LoaderRow {
    const char *file;
    const char *says;
};

static const LoaderRow loader_rows[] = {
    /* file                       message after "PATH: " */
    {"no_such_module.gau",     "no such file"                                                                          },
    {"not_a_library.gau",      "not a gauge module: a text file (it starts \"this is a text f\"), not a Windows module"},
    {"fake_no_exports.gau",    "not a gauge module: it exports no Linkage (it exports nothing)"                        },
    {"fake_no_linkage.gau",    "not a gauge module: it exports no Linkage (its exports: ImportTable)"                  },
    {"fake_bad_module_id.gau", "not a gauge module: Linkage module_id: module_id is 0x12, not 0x13"                    },
    {"fake_bad_import_id.gau", "not a gauge module: ImportTable: 0 entries have import_id 0xF, not one"                },
    {"fake_bad_version.gau",   "not a gauge module: gauge fake: gauge header: version is 600, not 610"                 },
};

TEST(ModuleLoader, NamesTheFileAndTheFault)
{
    /* A file that is no library at all. */
    std::string text_file = fixture_file("not_a_library.gau");
    // The second table row needs this file, so it is written before the loop. Binary mode keeps
    // the line end as one byte, and the assertion stops the test before a null stream is used.
    FILE *f = std::fopen(text_file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The loader quotes the first 16 characters, "this is a text f", so a change to this text must
    // be made in the table too.
    std::fputs("this is a text file, not a library\n", f);
    std::fclose(f);

    for (const LoaderRow &row : loader_rows) {
        SCOPED_TRACE(row.file);
        std::string path = fixture_file(row.file);
        // The module is constructed inside the callable, so an error from its constructor is what
        // gets reported.
        std::string message = host_error_of([&] { LoadedModule module(path); });
        // rfind with start 0 can match only at the very beginning, which makes this a prefix test.
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
}

TEST(ModuleLoader, ConnectsTheServiceTable)
{
    // The null check has to come before connect(), which fills in the same entry that is then read
    // back through import_table().
    LoadedModule module(built_file("qorvand.gau"));
    EXPECT_EQ(module.services_entry()->services, nullptr) << "null in the library image";
    module.connect(host_service_table());
    EXPECT_EQ(module.import_table()->entries[0].services, host_service_table());
}

TEST(ModuleLoader, OneSessionAtATime)
{
    // This session must outlive the attempt below: it is the open session that makes the second
    // one fail.
    GaugeSession first(built_file("qorvand.gau"));
    std::string message = host_error_of([] { GaugeSession second(built_file("qorvand.gau")); });
    EXPECT_NE(message.find("another gauge session is still open"), std::string::npos) << message;
    // A constructor that fails halfway must not replace or clear the current session.
    EXPECT_EQ(current_session(), &first) << "the failed second session leaves the first current";
}
