/* zip_writer.cpp: local headers, stored data, then the central directory
** and its end record, all little-endian. */
#include "pack/zip_writer.h"

// Builds a zip archive in one string. zip_archive writes a local header, name and data for each
// entry and gathers the matching central directory in a second string, which it appends at the end
// with the closing record. put16 and put32 write the numbers, zip_crc32 gives the checksum of the
// data, and zip_date_of packs a moment into the date and time that zip_archive stamps on the
// entries.
static void put16(std::string &out, uint32_t v)
{
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

static void put32(std::string &out, uint32_t v)
{
    // Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04, which begin with "PK".
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

uint32_t zip_crc32(const std::string &bytes)
{
    static uint32_t table[256];
    // Entry 1 tells whether the table is filled, as entry 0 is zero even then.
    if (!table[1])
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

ZipDate zip_date_of(int64_t utc_seconds)
{
    const int64_t first = 315532800;   /* 1980-01-01 00:00:00 */
    const int64_t last = 4354819198LL; /* 2107-12-31 23:59:58 */
    // The clamp also keeps t positive, so the divisions below round down as they need to.
    int64_t t = utc_seconds < first ? first : utc_seconds > last ? last : utc_seconds;
    /* Days to a civil date (the proleptic Gregorian calendar). */
    int64_t days = t / 86400, secs = t % 86400;
    // Days are counted from 1 March of year 0 in eras of 400 years, so a leap day falls at the end
    // of its year. For 1980-01-01, days is 3652, era 4, yoe 379 and doy 306, which give mp 10,
    // month 1 and day 1.
    int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2);
    ZipDate d;
    d.date = (uint16_t)((year - 1980) << 9 | month << 5 | day);
    // Seconds are kept in steps of two: 59 is stored as 29 and reads back as 58.
    d.time = (uint16_t)((secs / 3600) << 11 | (secs / 60 % 60) << 5 | (secs % 60) / 2);
    return d;
}

std::string zip_archive(const std::vector<ZipEntry> &entries, ZipDate date)
{
    std::string out, directory;
    for (const ZipEntry &e : entries) {
        // The offset is taken before the header is appended, as the directory must point at the
        // header's first byte.
        uint32_t crc = zip_crc32(e.bytes), size = (uint32_t)e.bytes.size(), offset = (uint32_t)out.size();
        /* The fields both headers share, from "version needed" on. */
        std::string common;
        put16(common, 10); /* version needed: 1.0, stored data */
        put16(common, 0);  /* flags */
        put16(common, 0);  /* method: stored */
        put16(common, date.time);
        put16(common, date.date);
        put32(common, crc);
        // Stored data has the same size packed and unpacked, so the size is written twice.
        put32(common, size);
        put32(common, size);
        put16(common, (uint32_t)e.name.size());
        put16(common, 0); /* extra field */

        put32(out, 0x04034b50);
        out += common;
        out += e.name;
        out += e.bytes;

        put32(directory, 0x02014b50);
        put16(directory, 20); /* made by MS-DOS, format 2.0 */
        directory += common;
        put16(directory, 0);    /* comment */
        put16(directory, 0);    /* disk */
        put16(directory, 0);    /* internal attributes */
        put32(directory, 0x20); /* the archive bit */
        put32(directory, offset);
        directory += e.name;
    }
    // Taken before the directory is appended, since the end record gives the place where the
    // directory starts.
    uint32_t directory_at = (uint32_t)out.size();
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, (uint32_t)entries.size());
    put16(out, (uint32_t)entries.size());
    put32(out, (uint32_t)directory.size());
    put32(out, directory_at);
    put16(out, 0);
    return out;
}
