/* html_text.h: text as the pages the host writes hold it (reports, the
** checker's page, a panel's page). */
#ifndef PANEL_HOST_HTML_TEXT_H
#define PANEL_HOST_HTML_TEXT_H

#include <string>
#include <vector>

/* Standard base64 with padding, as data: URLs take it. */
std::string base64_of(const std::vector<unsigned char> &bytes);

/* text with & < > " and ' replaced by their character references. */
std::string html_escaped(const std::string &text);

#endif
