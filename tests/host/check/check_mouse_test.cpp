/* check_mouse_test.cpp: check_mouse_rects on lists held by this program,
** whose own image stands for the module: the order of kinds, boxes
** inside the background, handlers inside the module, a list without its
** end read no further than the module. */
#include "check/check_shape_mouse.h"
#include "loader/module_image.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

int32_t GAUGE_CALL test_handler(uint32_t, uint32_t)
{
    return 1;
}

/* This program's image: [base, base + SizeOfImage). */
CheckModuleRange own_image()
{
    ModuleImage image(GetModuleHandleA(nullptr));
    return CheckModuleRange{image.base(), image.size()};
}

MouseRect rect(uint32_t kind, int32_t x = 0, int32_t y = 0, int32_t w = 0, int32_t h = 0,
               MouseHandler handler = nullptr)
{
    return MouseRect{kind, x, y, w, h, -1, 0, kind == RECT_CLICK_AREA ? 0x20000000u : 0, 0, handler, 0};
}

MouseHandler const outside_handler = (MouseHandler)(uintptr_t)0x10;

struct RectCase {
    const char *what;
    std::vector<MouseRect> list;
    const char *code; /* the finding expected, "" for none */
};

/* Static, so that the lists lie in this program's image. */
std::vector<RectCase> &rect_cases()
{
    // clang-format off
    static std::vector<RectCase> cases = {
        {"a list in order", {rect(1), rect(2, 0, 0, 10, 10, test_handler), rect(2, 70, 38, 10, 10, test_handler),
                             rect(3), rect(0)}, ""},
        {"a box past the right edge", {rect(1), rect(2, 75, 0, 10, 10, test_handler), rect(3), rect(0)}, "rect-outside"},
        {"an empty box", {rect(1), rect(2, 5, 5, 0, 10, test_handler), rect(3), rect(0)}, "rect-outside"},
        {"a handler outside", {rect(1), rect(2, 0, 0, 10, 10, outside_handler), rect(3), rect(0)}, "rect-handler"},
        {"no parent first", {rect(2, 0, 0, 10, 10, test_handler), rect(3), rect(0)}, "rect-order"},
        {"no end of areas", {rect(1), rect(2, 0, 0, 10, 10, test_handler), rect(0)}, "rect-order"},
        {"an area after the end of areas", {rect(1), rect(3), rect(2, 0, 0, 5, 5, test_handler), rect(0)}, "rect-order"},
    };
    // clang-format on
    return cases;
}

class MouseRects : public ::testing::TestWithParam<size_t> {};

INSTANTIATE_TEST_SUITE_P(Lists, MouseRects, ::testing::Range<size_t>(0, 7));

TEST_P(MouseRects, FindTheFaultOfEachList)
{
    RectCase &c = rect_cases()[GetParam()];
    CheckFindings findings;
    /* The vector's storage is on the heap; copy it into the image. */
    static MouseRect in_image[8];
    ASSERT_LE(c.list.size(), 8u);
    std::copy(c.list.begin(), c.list.end(), in_image);
    check_mouse_rects(in_image, 80, 48, own_image(), "g", findings);
    std::string codes;
    for (const CheckFinding &f : findings.items)
        codes += f.code + " ";
    if (*c.code)
        EXPECT_NE(codes.find(c.code), std::string::npos) << c.what << ": " << codes;
    else
        EXPECT_EQ(codes, "") << c.what;
}

TEST(MouseRectsEnd, AListWithoutItsEndIsReadOnlyWithinTheModule)
{
    static MouseRect no_end[3] = {rect(1), rect(2, 0, 0, 10, 10, test_handler), rect(3)};
    CheckModuleRange just_the_list{(uintptr_t)no_end, sizeof no_end};
    CheckFindings findings;
    check_mouse_rects(no_end, 80, 48, just_the_list, "g", findings);
    bool unended = false;
    for (const CheckFinding &f : findings.items)
        unended = unended || (f.code == "rect-order" && f.detail.find("no kind-0 end") != std::string::npos);
    EXPECT_TRUE(unended);
}

} // namespace
