/* sha256.h: the SHA-256 digest (FIPS 180-4), for the checksum file of a
** shipped zip. */
#ifndef PANEL_HOST_SHA256_H
#define PANEL_HOST_SHA256_H

#include <string>

/* The digest of bytes as 64 lower-case hex digits. */
std::string sha256_hex(const std::string &bytes);

#endif
