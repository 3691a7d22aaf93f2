/* output_file.h: the files the bench writes for a user, each of which
** appears under its final name only when it is complete.
**
** An OutputFile writes into a temporary file beside the final one
** (".NAME.PID-N.part", always a new file, never one that was there), and
** commit() closes it and renames it into place, replacing an older file of
** that name.  A file that is not committed (a failed write, an exception
** passing through) is deleted, so a failure never leaves a half-written
** file under the final name.  Missing folders above it are made first.
** Every failure throws OutputError (base/host_error.h) naming the file as
** the user wrote it.  When a gauge faults and the process ends, the files
** still open are settled first: one made with keep_on_fault (a CSV, whose
** rows are whole as written) is renamed into place with what it has, any
** other is deleted.
**
**     OutputFile out(path);
**     out.write(bytes);  ...
**     out.commit();
**
** ScratchFile is a temporary file beside an output that nobody reads but
** the host (a report's pictures until the page is written): the system
** deletes it when it is closed, also when the process ends.
**
** write_whole_file is the one-shot form: an OutputFile written and
** committed at once.
**
** For the tests of a full disk, PANELHOST_TEST_DISK_FULL_AFTER=N makes
** every write fail as on a full disk once N bytes have been written by
** the process in all.
*/
#ifndef PANEL_HOST_OUTPUT_FILE_H
#define PANEL_HOST_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OutputFile {
public:
    explicit OutputFile(std::string path, bool keep_on_fault = false);
    ~OutputFile(); /* deletes the temporary file unless committed */
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const std::string &path() const { return path_; }
    void write(const void *data, size_t size);
    void write(const std::string &text) { write(text.data(), text.size()); }
    /* Closes the file and gives it its final name. */
    void commit();

    /* For the fault report's clean-up: close, then rename or delete. */
    void settle_after_fault();

private:
    std::string path_, temp_;
    void *handle_;
    bool keep_on_fault_;
};

class ScratchFile {
public:
    /* A file beside output (a path) for what the host keeps aside. */
    explicit ScratchFile(const std::string &output);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    /* Appends size bytes; returns where they start. */
    uint64_t append(const void *data, size_t size);
    /* Reads size bytes from offset into out. */
    void read(uint64_t offset, void *out, size_t size) const;
    uint64_t size() const { return size_; }

private:
    std::string output_;
    void *handle_;
    uint64_t size_ = 0;
};

/* Writes bytes to path (a Windows path; under Wine one that starts with /
** lies on drive Z:) through an OutputFile.  Throws OutputError. */
void write_whole_file(const std::string &path, const std::string &bytes);
void write_whole_file(const std::string &path, const std::vector<unsigned char> &bytes);

#endif
