/* module_records.h: the Linkage and ImportTable records every shipped
** gauge module exports, as the host reads them from the loaded module:
** one gauge header in the Linkage, one import entry for the host's
** service table and the null entry after it. */
#ifndef TESTS_MODULE_RECORDS_H
#define TESTS_MODULE_RECORDS_H

#include "services/panel_host.h"
#include "services/service_table.h"

#include <gtest/gtest.h>

#include <cstdint>

inline void expect_linkage_and_imports(GaugeSession &session)
{
    const uint32_t *linkage = (const uint32_t *)session.module().linkage();
    EXPECT_EQ(linkage[0], 0x13u);
    EXPECT_NE(linkage[1], 0u);
    EXPECT_NE(linkage[2], 0u);
    EXPECT_EQ(linkage[3], 0u);
    EXPECT_EQ(linkage[4], 0u);
    EXPECT_EQ(linkage[5], 0u);
    EXPECT_EQ(linkage[6], (uint32_t)(uintptr_t)session.gauge());
    EXPECT_EQ(linkage[7], 0u);

    const ImportTable *imports = session.module().import_table();
    EXPECT_EQ(imports->entries[0].import_id, 0x0Fu);
    EXPECT_EQ(imports->entries[0].services, host_service_table());
    EXPECT_EQ(imports->entries[1].import_id, 0u);
    EXPECT_EQ(imports->entries[1].services, nullptr);
}

#endif
