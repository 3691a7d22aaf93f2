/* host_text.h: how the host prints numbers in messages, traces and CSV. */
#ifndef PANEL_HOST_TEXT_H
#define PANEL_HOST_TEXT_H

#include <string>

/* "0x1A2B": tokens, resource ids, addresses, key events. */
std::string host_hex(unsigned long long value);

/* The shortest decimal text that reads back as the same double
** ("95", "7372.8", "0.1"), so traces are both short and exact. */
std::string host_number(double value);

/* text in double quotes, with control bytes as \xNN. */
std::string host_quoted(const char *text);

#endif
