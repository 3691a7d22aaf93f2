/* host_text.h: how the host prints numbers in messages, traces and CSV,
** and reads the whole numbers a user gives it. */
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

/* text as a whole number from low to high: decimal digits, or 0x and hex
** digits, and nothing else (no sign, no space, no octal); false for any
** other text or a number out of the range. */
bool host_whole_number(const std::string &text, unsigned long long low, unsigned long long high,
                       unsigned long long *number);

/* How a bad one is told: "NAME takes a whole number from LOW to HIGH, not \"TEXT\"". */
std::string host_whole_number_wanted(const std::string &name, const std::string &text, unsigned long long low,
                                     unsigned long long high);

#endif
