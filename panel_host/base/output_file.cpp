/* output_file.cpp: writing beside the final name, then renaming. */
#include "base/output_file.h"
#include "base/fault_report.h"
#include "base/host_error.h"
#include "base/host_paths.h"

#include <cstdlib>

#include <windows.h>

/* ---------------------------------------------------------------------
** The test hook of a full disk
*/
static bool disk_full_now(size_t size)
{
    // Both are static: the limit is read once, and the count runs across output files and scratch
    // files alike.
    static const char *limit_text = std::getenv("PANELHOST_TEST_DISK_FULL_AFTER");
    static unsigned long long written = 0;
    if (!limit_text)
        return false;
    unsigned long long limit = std::strtoull(limit_text, nullptr, 10);
    // A write that would cross the limit is refused whole and not counted: with a limit of 100 and
    // 90 written, 20 more bytes fail, while 10 still pass.
    if (written + size > limit)
        return true;
    written += size;
    return false;
}

/* Writes all of data to handle; false on a failure (a full disk). */
static bool write_all(HANDLE handle, const void *data, size_t size)
{
    if (disk_full_now(size))
        return false;
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB. It may
        // write less than asked, so the loop moves on by done; a done of zero counts as failure,
        // or the loop would not end.
        DWORD chunk = size > (1u << 30) ? (1u << 30) : (DWORD)size, done = 0;
        if (!WriteFile(handle, at, chunk, &done, nullptr) || done == 0)
            return false;
        at += done;
        size -= done;
    }
    return true;
}

/* ---------------------------------------------------------------------
** Names beside the final one
*/

/* ".NAME.PID-N.SUFFIX" in the folder of path; made new (never an existing
** file), its handle in *handle. */
static std::string create_beside(const std::string &path, const char *suffix, DWORD access, DWORD flags, HANDLE *handle)
{
    static unsigned counter = 0;
    size_t slash = path.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int tries = 0; tries < 100; tries++) {
        // For "out/a.csv" in process 12 the first name is "out/.a.csv.12-1.part". The counter is
        // never reset, so each try gets a new name, and the process id keeps two running hosts
        // apart.
        std::string temp =
            dir + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + suffix;
        *handle = CreateFileA(temp.c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        if (*handle != INVALID_HANDLE_VALUE)
            return temp;
        // Only a name already taken is worth another try; after any other error the next name
        // would most likely fail too.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw OutputError("cannot write " + shown_path(path) + ": cannot make a file in its folder");
}

static bool is_folder(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* ---------------------------------------------------------------------
** The files open, for a gauge's fault
*/
#define MAX_OPEN_OUTPUTS 64 /* more at once are not settled after a fault */

// The slots do not own the files. The constructor enters a file, and commit and the destructor
// take it out, so no slot outlives its object.
static OutputFile *open_outputs[MAX_OPEN_OUTPUTS];

static void settle_open_outputs(void)
{
    for (OutputFile *&file : open_outputs)
        if (file)
            file->settle_after_fault();
}

// The first call also registers the clean-up. Opening takes the first empty slot; with all of them
// taken the file is simply not listed. Closing clears the slot that matches, so the destructor's
// call after a commit changes nothing.
static void note_open(OutputFile *file, bool open)
{
    static bool cleanup_set = false;
    if (!cleanup_set) {
        set_fault_cleanup(settle_open_outputs);
        cleanup_set = true;
    }
    for (OutputFile *&slot : open_outputs) {
        if (open && !slot) {
            slot = file;
            return;
        }
        if (!open && slot == file)
            slot = nullptr;
    }
}

void OutputFile::settle_after_fault()
{
    // The file was opened without sharing, so it must be closed before it can be renamed or
    // deleted.
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (keep_on_fault_)
        MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    else
        DeleteFileA(temp_.c_str());
}

/* ---------------------------------------------------------------------
** OutputFile
*/
OutputFile::OutputFile(std::string path, bool keep_on_fault)
    : path_(std::move(path)), handle_(INVALID_HANDLE_VALUE), keep_on_fault_(keep_on_fault)
{
    // The folders come first because the temporary file is made in the same one as the final file.
    make_parent_folders(path_);
    // Found here, a folder of that name stops the output before anything is written, not at the
    // rename.
    if (is_folder(path_))
        throw OutputError("cannot write " + shown_path(path_) + ": it is a folder");
    HANDLE h = INVALID_HANDLE_VALUE;
    temp_ = create_beside(path_, ".part", GENERIC_WRITE, 0, &h);
    handle_ = h;
    // Listed last, once temp_ and handle_ are both set, since the clean-up uses both.
    note_open(this, true);
}

OutputFile::~OutputFile()
{
    note_open(this, false);
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    // commit empties temp_ once its rename has worked, so a finished file is not touched here.
    if (!temp_.empty())
        DeleteFileA(temp_.c_str());
}

void OutputFile::write(const void *data, size_t size)
{
    if (handle_ == INVALID_HANDLE_VALUE)
        throw OutputError("cannot write " + shown_path(path_) + ": the file is closed");
    if (!write_all(handle_, data, size))
        throw OutputError("cannot write " + shown_path(path_) + ": the write failed (is the disk full?)");
}

void OutputFile::commit()
{
    // Taken off the list first, so that the fault clean-up no longer acts on a file that is being
    // committed.
    note_open(this, false);
    HANDLE h = handle_;
    // Cleared before the close, so the destructor does not close the handle a second time, and a
    // later write or commit reports a closed file.
    handle_ = INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        throw OutputError("cannot write " + shown_path(path_) + ": the file is closed");
    bool closed = FlushFileBuffers(h) && CloseHandle(h);
    if (!closed)
        throw OutputError("cannot write " + shown_path(path_) + ": the write failed (is the disk full?)");
    // Both names lie in one folder, so this is a rename within a volume, not a copy.
    if (!MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw OutputError("cannot write " + shown_path(path_) +
                          (is_folder(path_) ? ": it is a folder" : ": cannot replace the file of that name"));
    temp_.clear();
}

/* ---------------------------------------------------------------------
** ScratchFile
*/
ScratchFile::ScratchFile(const std::string &output) : output_(output), handle_(INVALID_HANDLE_VALUE)
{
    make_parent_folders(output);
    HANDLE h = INVALID_HANDLE_VALUE;
    // The name is not kept: the file is reached only through its handle, and closing that deletes
    // it.
    create_beside(output, ".scratch", GENERIC_READ | GENERIC_WRITE, FILE_FLAG_DELETE_ON_CLOSE, &h);
    handle_ = h;
}

ScratchFile::~ScratchFile()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

uint64_t ScratchFile::append(const void *data, size_t size)
{
    // Seeks to the end each time, because read moves the same file pointer. size_ grows only after
    // a full write, so the next append overwrites what a failed one left. Appends of 10 and 5
    // bytes return 0 and 10.
    uint64_t at = size_;
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)at;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || !write_all(handle_, data, size))
        throw OutputError("cannot write " + shown_path(output_) +
                          ": the write of its pictures aside failed (is the disk full?)");
    size_ += size;
    return at;
}

void ScratchFile::read(uint64_t offset, void *out, size_t size) const
{
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)offset;
    DWORD done = 0;
    // A short read counts as failure. So does a size beyond 32 bits: the cast cuts it, and done
    // can then not equal it.
    if (offset + size > size_ || !SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) ||
        !ReadFile(handle_, out, (DWORD)size, &done, nullptr) || done != size)
        throw OutputError("cannot write " + shown_path(output_) + ": its pictures kept aside cannot be read back");
}

/* ---------------------------------------------------------------------
** A whole file at once
*/
void write_whole_file(const std::string &path, const std::string &bytes)
{
    // If write throws, the destructor of out deletes the temporary file, and an older file at path
    // stays as it was.
    OutputFile out(path);
    out.write(bytes);
    out.commit();
}

void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    OutputFile out(path);
    // An empty vector may give a null pointer here; with size 0 it is never read, and the result
    // is an empty file.
    out.write(bytes.data(), bytes.size());
    out.commit();
}
