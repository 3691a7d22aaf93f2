/* image_files_test.cpp: PNG files read back as written, strips of frames,
** and the errors write_png reports. */
#include "build_paths.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

// Builds small images whose pixels all differ and passes them through write_png, image_strip and
// image_scaled, so that a pixel that lands in the wrong place shows up as a wrong colour. Files
// come back through stb_image, a decoder independent of the writer. The tests share no state, and
// those that create files remove them at their end.
static RenderImage small_image(int w, int h, uint32_t base)
{
    RenderImage img;
    img.width = w;
    img.height = h;
    // Row by row, each channel rises by its own step: from base 0x00102030, pixel 1 is 0x00112233
    // and pixel 14 is 0x001E3C5A.
    for (int i = 0; i < w * h; i++)
        img.pixels.push_back(base + (uint32_t)i * 0x010203u);
    return img;
}

TEST(ImageFiles, PngReadsBackPixelForPixel)
{
    RenderImage img = small_image(5, 3, 0x00102030u);
    // Pure red, green and blue show up any exchange of channels.
    img.pixels[0] = rgb(255, 0, 0);
    img.pixels[1] = rgb(0, 255, 0);
    img.pixels[2] = rgb(0, 0, 255);
    const std::string path = (std::filesystem::temp_directory_path() / "render_png_test.png").string();
    std::string error;
    ASSERT_TRUE(write_png(path, img, &error)) << error;
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three bytes per pixel whatever the file holds, which the 3 * i indexing
    // below relies on; n receives the file's own channel count.
    unsigned char *data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    for (int i = 0; i < w * h; i++) {
        const uint32_t got = rgb(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
        EXPECT_EQ(got, img.pixels[(size_t)i]) << "pixel " << i;
    }
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST(ImageFiles, WritePngSaysWhyItFailed)
{
    std::string error;
    const std::string file = built_file("a_file_not_a_folder"); /* no folder can be made where a file is */
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // write_png tries to use it as a folder.
    std::ofstream(file) << "x";
    EXPECT_FALSE(write_png(file + "/frame.png", small_image(2, 2, 0), &error));
    EXPECT_NE(error.find("frame.png"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(file + "/frame.png"));
    std::filesystem::remove(file);
    // Emptied so that the text checked below can only come from the second call.
    error.clear();
    EXPECT_FALSE(write_png("unused.png", RenderImage{}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists("unused.png"));
}

TEST(ImageFiles, StripPlacesFramesSideBySide)
{
    const RenderImage a = small_image(2, 3, 0x00100000u), b = small_image(3, 1, 0x00200000u);
    const uint32_t gap = 0x00ABCDEFu;
    RenderImage s = image_strip({a, b}, 1, gap);
    ASSERT_EQ(s.width, 2 + 1 + 3);
    ASSERT_EQ(s.height, 3);
    EXPECT_EQ(pixel(s, 0, 0), a.pixels[0]);
    // Column 1 of row 2 in a frame 2 wide is index 2 * 2 + 1 = 5, its last pixel.
    EXPECT_EQ(pixel(s, 1, 2), a.pixels[5]);
    EXPECT_EQ(pixel(s, 2, 0), gap);
    // The second frame starts at column 3, after 2 columns of the first and 1 of gap.
    EXPECT_EQ(pixel(s, 3, 0), b.pixels[0]);
    EXPECT_EQ(pixel(s, 5, 0), b.pixels[2]);
    EXPECT_EQ(pixel(s, 4, 1), gap); /* below the shorter frame */
    // Without frames the gap of 4 adds no width.
    EXPECT_EQ(image_strip({}, 4).width, 0);
}

TEST(ImageFiles, ScaledCopyRepeatsEachPixel)
{
    const RenderImage a = small_image(2, 2, 0x00102030u);
    RenderImage big = image_scaled(a, 3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 6);
    // Target coordinates divided by 3, rounded down, give the source pixel: (2, 2) is still (0,
    // 0), (3, 0) is already (1, 0), and (5, 5) is (1, 1), index 3.
    EXPECT_EQ(pixel(big, 2, 2), a.pixels[0]);
    EXPECT_EQ(pixel(big, 3, 0), a.pixels[1]);
    EXPECT_EQ(pixel(big, 5, 5), a.pixels[3]);
    // A factor of 0 gives back the pixels unscaled, not an empty picture.
    EXPECT_EQ(image_scaled(a, 0).pixels, a.pixels);
}
