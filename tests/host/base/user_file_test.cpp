/* user_file_test.cpp: a user's file is read whole within its bound, and
** what cannot be read says why in the user's words. */
#include "base/user_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <windows.h>

// Lays out a small folder on disk, then reads each row's path with read_user_file and checks the
// status, the sentence from user_file_problem and how many bytes were kept. The contents
// themselves are compared once, at the end.
TEST(UserFile, ReadsWholeOrSaysWhy)
{
    const std::string dir = "user_file_out";
    // The result is ignored because the folder may remain from an earlier run, which makes this
    // call fail harmlessly.
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "/folder").c_str(), nullptr);
    // The temporary stream closes at the end of the statement, so all ten bytes are written before
    // anything reads them.
    std::ofstream(dir + "/ten.txt", std::ios::binary) << "0123456789";
    {
        std::ofstream empty(dir + "/empty.txt", std::ios::binary);
    }
    struct Row {
        std::string path;
        // The bound is inclusive: ten bytes pass at 10 and are refused at 9.
        uint64_t bound;
        UserFileStatus status;
        const char *problem;
    };
    const Row rows[] = {
        {dir + "/ten.txt",         10, UserFileStatus::Read,     ""                                                   },
        {dir + "/empty.txt",       10, UserFileStatus::Read,     ""                                                   },
        {dir + "/ten.txt",         9,  UserFileStatus::TooLarge, "10 bytes, over the bound of 9 bytes a list may have"},
        {dir + "/none.txt",        10, UserFileStatus::NotFound, "not found"                                          },
        {dir + "/none/deeper.txt", 10, UserFileStatus::NotFound, "not found"                                          },
        {dir + "/folder",          10, UserFileStatus::Folder,   "a folder, not a file"                               },
    };
    for (const Row &row : rows) {
        UserFile f = read_user_file(row.path, row.bound);
        EXPECT_EQ(f.status, row.status) << row.path;
        EXPECT_EQ(user_file_problem(f, row.bound, "list"), row.problem) << row.path;
        // A refused file must hand over no bytes, even when it exists and its size is known, as
        // with ten.txt at bound 9.
        if (row.status == UserFileStatus::Read)
            EXPECT_EQ(f.bytes.size(), f.size) << row.path;
        else
            EXPECT_TRUE(f.bytes.empty()) << row.path;
    }
    EXPECT_EQ(read_user_file(dir + "/ten.txt", 10).bytes, "0123456789");
}
