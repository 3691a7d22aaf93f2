/* module_load_test.cpp: each module, loaded while its preferred base is
** taken, is relocated whole: every pointer in its records leads into the
** new image, and its routines run there.  Its entry point, called as
** the loader calls it, reports success for every reason. */
#include "loaded_module.h"

#include <set>

namespace {

const char *const module_names[] = {"qorvand", "velkaro"};

// The fixture binds m when gtest constructs it, before SetUp runs, and gtest builds a fresh
// fixture for each test and module name.
class ModuleLoad : public ::testing::TestWithParam<const char *> {
protected:
    // The checks run from cause to effect, so the first message names the earliest step that
    // failed. They are fatal, and gtest skips the test body after a fatal failure here, which is
    // why the tests read m.linkage and m.import_table without a null check.
    void SetUp() override
    {
        ASSERT_NE(m.preferred_base, 0u) << "cannot read " << m.path;
        ASSERT_NE(m.handle, nullptr) << "LoadLibraryA failed: " << m.path << " error " << GetLastError();
        ASSERT_NE(m.linkage, nullptr) << "no export Linkage";
        ASSERT_NE(m.import_table, nullptr) << "no export ImportTable";
        ASSERT_TRUE(m.usable()) << "Linkage leads out of the image at " << (void *)m.handle
                                << ": moved but not relocated?";
    }

    /* Every pointer in the element tree below e leads into the image:
    ** children arrays, failure lists, owning header and callbacks. */
    void expect_element_inside(ElementHeader *e, std::set<ElementHeader *> &seen)
    {
        // The address is checked before e is first read, since a pointer left unrelocated could
        // fault. ASSERT returns from this call only, so the caller goes on with the next sibling.
        ASSERT_TRUE(m.contains(e)) << "element " << e;
        // insert gives second == false for an element already in the set. Returning here also ends
        // the recursion if a children array leads back to an ancestor.
        ASSERT_TRUE(seen.insert(e).second) << "element reached twice";
        EXPECT_EQ(e->gauge, m.header()) << "element kind " << e->element_kind;
        if (e->failures) {
            EXPECT_TRUE(m.contains(e->failures));
        }
        for (const void *cb : callbacks_of(e))
            EXPECT_TRUE(m.contains(cb)) << "callback of element kind " << e->element_kind << " at " << cb;
        if (!e->children)
            return;
        EXPECT_TRUE(m.contains(e->children));
        // The children array has no count and ends at a null pointer.
        for (ElementHeader *const *c = e->children; *c; c++)
            expect_element_inside(*c, seen);
    }

    // Collects the callbacks that are set. Null ones are left out, since null lies in no image and
    // would fail the caller's check; a kind without a case gives an empty list.
    static std::vector<const void *> callbacks_of(ElementHeader *e)
    {
        std::vector<const void *> out;
        auto add = [&](auto fn) {
            if (fn)
                out.push_back((const void *)fn);
        };
        // element_kind decides which cast is valid, and each cast relies on the header lying at
        // the start of its element. A new kind with callbacks needs a case here, or its callbacks
        // go unchecked.
        switch (e->element_kind) {
        case ELEMENT_NEEDLE:
            add(((NeedleElement *)e)->callback);
            break;
        case ELEMENT_STRING:
            add(((StringElement *)e)->callback);
            break;
        case ELEMENT_SLIDER:
            add(((SliderElement *)e)->callback_y);
            break;
        case ELEMENT_ICON:
            add(((IconElement *)e)->callback);
            break;
        case ELEMENT_SPRITE: {
            SpriteElement *s = (SpriteElement *)e;
            add(s->x.callback);
            add(s->y.callback);
            add(s->rot.callback);
            break;
        }
        default:
            break;
        }
        return out;
    }

    const LoadedModule &m = clashing_load(GetParam());
};

// The lambda puts the module name in place of an index, as in
// Modules/ModuleLoad.LandsAwayFromItsPreferredBase/qorvand. gtest accepts only letters, digits and
// underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleLoad, ::testing::ValuesIn(module_names),
                         [](const auto &info) { return std::string(info.param); });

TEST_P(ModuleLoad, LandsAwayFromItsPreferredBase)
{
    EXPECT_NE((uintptr_t)m.handle, m.preferred_base);
    EXPECT_TRUE(m.contains(m.linkage));
    EXPECT_TRUE(m.contains(m.import_table));
}

TEST_P(ModuleLoad, RecordsPointIntoTheRelocatedImage)
{
    const struct Linkage &l = *m.linkage;
    EXPECT_EQ(l.module_id, GAUGE_MODULE_ID);
    EXPECT_TRUE(m.contains((const void *)l.module_init));
    EXPECT_TRUE(m.contains((const void *)l.module_deinit));
    ASSERT_TRUE(m.contains(l.gauge_headers[0]));
    // The header list ends at a null, so a null in slot 1 means the module has exactly one gauge.
    EXPECT_EQ(l.gauge_headers[1], nullptr);

    const GaugeHeader &h = *m.header();
    EXPECT_EQ(h.version, GAUGE_VERSION);
    EXPECT_TRUE(m.contains(h.name));
    // Fatal because the next line reads through element_list.
    ASSERT_TRUE(m.contains(h.element_list));
    EXPECT_EQ(h.element_list[1], nullptr);
    for (const void *routine :
         {(const void *)h.query_routine, (const void *)h.install_routine, (const void *)h.initialize_routine,
          (const void *)h.update_routine, (const void *)h.generate_routine, (const void *)h.draw_routine,
          (const void *)h.kill_routine})
        EXPECT_TRUE(m.contains(routine)) << routine;

    // One set serves the whole walk, so an element hanging under two different parents is caught
    // as well.
    std::set<ElementHeader *> seen;
    expect_element_inside(m.root(), seen);

    EXPECT_EQ(m.import_table->entries[0].import_id, GAUGE_IMPORT_ID);
    EXPECT_EQ(m.import_table->entries[0].services, nullptr) << "services is the host's to set";
}

/* The routines run in the relocated image and reach the host through the
** ImportTable the host filled, with the relocated root. */
TEST_P(ModuleLoad, RoutinesRunThroughTheHostsTable)
{
    // Both run before the FakeHost below is built, so neither may depend on it.
    m.linkage->module_init();
    m.linkage->module_deinit();

    FakeHost host(m);
    m.header()->query_routine();
    // Fatal because the next line indexes the first call; a query must make exactly one.
    ASSERT_EQ(host.element_calls.size(), 1u);
    EXPECT_EQ(host.element_calls[0], m.root());

    host.install();
    // The query's call is still in the log, so the newest entry is the one to look at.
    EXPECT_EQ(host.element_calls.back(), m.root());
    EXPECT_FALSE(host.bound.empty());
    for (auto &[token, var] : host.bound)
        EXPECT_TRUE(m.contains(var)) << "module variable 0x" << std::hex << token;
    // A module may register no mouse rectangles. One that does must end its list with
    // RECT_END_OF_LIST, the loop's only stop, and have at least one click area.
    if (host.rects) {
        EXPECT_TRUE(m.contains(host.rects));
        int areas = 0;
        for (MouseRect *r = host.rects; r->rect_kind != RECT_END_OF_LIST; r++)
            if (r->rect_kind == RECT_CLICK_AREA) {
                areas++;
                EXPECT_TRUE(m.contains((const void *)r->handler)) << "click area " << areas;
            }
        EXPECT_GT(areas, 0);
    }
    m.header()->update_routine();
    m.header()->kill_routine();
    EXPECT_EQ(host.element_calls.back(), m.root());
}

TEST_P(ModuleLoad, EntryPointReportsSuccessForEveryReason)
{
    if (modules_instrumented())
        GTEST_SKIP() << "an instrumented module's entry is the C runtime's";
    typedef BOOL(WINAPI * Entry)(HINSTANCE, DWORD, LPVOID);
    // entry_rva is an offset from the load address: a handle of 0x10000000 and an offset of 0x1000
    // give 0x10001000.
    Entry entry = (Entry)(void *)((uintptr_t)m.handle + m.entry_rva);
    ASSERT_TRUE(m.contains((const void *)entry));
    // The module is already loaded, so these are extra calls, and the image stays mapped after the
    // detach reasons. The result must be exactly 1, not just nonzero.
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_EQ(entry(m.handle, reason, nullptr), 1) << "reason " << reason;
}

} // namespace
