/* zip_writer.h: a zip archive written in memory, the same bytes for the
** same entries.
**
** Entries are stored (no compression: a gauge's files are small, and any
** unpacker reads them), in the order added, each with the one DOS date
** and time given, marked as made on MS-DOS with only the archive bit set,
** so that Windows' own unpacker shows them plainly.
*/
#ifndef PANEL_HOST_ZIP_WRITER_H
#define PANEL_HOST_ZIP_WRITER_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name; /* '/' between folders, as the format wants */
    std::string bytes;
};

/* The DOS date and time of a moment in UTC seconds, kept within what the
** format can say (1980 to 2107). */
struct ZipDate {
    uint16_t date, time;
};
ZipDate zip_date_of(int64_t utc_seconds);

/* The archive's bytes. */
std::string zip_archive(const std::vector<ZipEntry> &entries, ZipDate date);

/* CRC-32 as zip uses it (the reflected 0xEDB88320 polynomial). */
uint32_t zip_crc32(const std::string &bytes);

#endif
